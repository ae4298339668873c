#!/usr/bin/env bash
# Registers the game as this user's handler of orbelle:// links, so the browser's redirect after the
# ZBD login comes back into the game: a .desktop file in $XDG_DATA_HOME/applications (default
# ~/.local/share/applications) running `orbelle --deep-link URL`, made the default for
# x-scheme-handler/orbelle with xdg-mime (in $XDG_CONFIG_HOME/mimeapps.list).
#
# Usage: scripts/install-desktop.sh [ORBELLE] [--data DIR]
#   ORBELLE  the game's executable (default: build/release/src/app/orbelle of this checkout)
#   --data   the data folder the game runs with, when not the default one
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
binary="$root/build/release/src/app/orbelle"
data=""
while [ $# -gt 0 ]; do
    case "$1" in
        --data)
            [ $# -ge 2 ] || { echo "install-desktop.sh: --data wants a folder" >&2; exit 2; }
            data="$(cd "$2" 2>/dev/null && pwd)" || { echo "install-desktop.sh: no folder $2" >&2; exit 2; }
            shift 2
            ;;
        -*)
            echo "usage: install-desktop.sh [ORBELLE] [--data DIR]" >&2
            exit 2
            ;;
        *)
            binary="$1"
            shift
            ;;
    esac
done
if [ ! -x "$binary" ]; then
    echo "install-desktop.sh: $binary is not an executable; build the game first or name it" >&2
    exit 1
fi
binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")"
if ! command -v xdg-mime >/dev/null; then
    echo "install-desktop.sh: xdg-mime is missing (Debian: apt-get install xdg-utils)" >&2
    exit 1
fi

# One argument of an Exec line. Plain paths go as they are (the generic xdg-open splits the line on
# spaces and reads no quotes); others are quoted with the characters reserved in a desktop entry's
# Exec key escaped, then the string-value escaping of backslashes on top.
exec_argument() {
    local text="$1"
    if [[ "$text" =~ ^[A-Za-z0-9/._+-]+$ ]]; then
        printf '%s' "$text"
        return
    fi
    text="${text//\\/\\\\}"
    text="${text//\"/\\\"}"
    text="${text//\`/\\\`}"
    text="${text//\$/\\\$}"
    text="${text//%/%%}"
    text="${text//\\/\\\\}"
    printf '"%s"' "$text"
}

exec_line="$(exec_argument "$binary")"
if [ -n "$data" ]; then
    exec_line="$exec_line --data $(exec_argument "$data")"
fi
exec_line="$exec_line --deep-link %u"

applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$applications"
desktop_file="$applications/orbelle.desktop"
cat > "$desktop_file.tmp" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Orbelle
Comment=Join every pair of same-coloured end points and cover the board
Exec=$exec_line
Terminal=false
Categories=Game;LogicGame;
MimeType=x-scheme-handler/orbelle;
DESKTOP
mv "$desktop_file.tmp" "$desktop_file"
mkdir -p "${XDG_CONFIG_HOME:-$HOME/.config}"
xdg-mime default orbelle.desktop x-scheme-handler/orbelle
if command -v update-desktop-database >/dev/null; then
    update-desktop-database "$applications" || true
fi
echo "orbelle:// links now open $binary (registered in $desktop_file)"
