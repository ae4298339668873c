#!/usr/bin/env bash
# Installs what is missing (as root), then configures and builds one preset: scripts/setup.sh PRESET
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
          nlohmann-json3-dev libcurl4-openssl-dev libssl-dev libsqlite3-dev
          libcpp-httplib-dev libcli11-dev postgresql-15 libpq-dev libpng-dev libjpeg-dev
          xvfb xauth xdotool imagemagick fonts-dejavu-core pkg-config ninja-build curl
          cmake g++ libgtest-dev libgmock-dev libbenchmark-dev libhowardhinnant-date-dev tzdata xdg-utils
          clang libclang-rt-14-dev)

missing=()
for package in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    install_line="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${PACKAGES[*]}"
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages: ${missing[*]}"
        echo "Install them as root, then run this again:"
        echo "  $install_line"
        exit 1
    fi
    echo "Installing missing packages: ${missing[*]}"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${PACKAGES[@]}"
fi

preset="${1:-release}"
extra=()
if [ "${CI:-}" = "true" ]; then
    extra+=(-DORBELLE_WERROR=ON)
fi
cmake --preset "$preset" "${extra[@]}" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
