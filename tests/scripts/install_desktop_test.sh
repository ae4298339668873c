#!/usr/bin/env bash
# install-desktop.sh registers the scheme handler in the XDG folders it is given, never the real
# ones: xdg-open of an orbelle:// link then runs the named program with --deep-link and the link.
# Usage: install_desktop_test.sh INSTALL_SCRIPT
set -euo pipefail
install="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
export XDG_DATA_DIRS="$work/data" XDG_CONFIG_DIRS="$work/config"
# xdg-open asks the scheme handlers only when there is a display; the stand-in needs none.
export DISPLAY="${DISPLAY:-:0}"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID || true
mkdir -p "$HOME"
fail() { echo "FAIL: $*" >&2; exit 1; }

# A stand-in for the game that records its arguments.
mkdir -p "$work/games" "$work/data-folder"
cat > "$work/games/orbelle" <<STUB
#!/usr/bin/env bash
printf '%s\n' "\$@" > "$work/args"
STUB
chmod +x "$work/games/orbelle"

"$install" "$work/games/orbelle" --data "$work/data-folder" >/dev/null
desktop="$XDG_DATA_HOME/applications/orbelle.desktop"
[ -f "$desktop" ] || fail "no desktop file at $desktop"
grep -qx 'MimeType=x-scheme-handler/orbelle;' "$desktop" || fail "no scheme in $desktop"
[ "$(xdg-mime query default x-scheme-handler/orbelle)" = "orbelle.desktop" ] ||
    fail "orbelle.desktop is not the default handler"
grep -q 'orbelle.desktop' "$XDG_CONFIG_HOME/mimeapps.list" || fail "mimeapps.list lacks the handler"

url='orbelle://zbd?code=abc&state=5f0e'
xdg-open "$url"
for _ in $(seq 1 100); do
    [ -f "$work/args" ] && break
    sleep 0.05
done
[ -f "$work/args" ] || fail "xdg-open did not run the handler"
expected=$(printf '%s\n' --data "$work/data-folder" --deep-link "$url")
[ "$(cat "$work/args")" = "$expected" ] || fail "the handler got: $(cat "$work/args")"

# A path with characters the Exec line reserves is quoted and escaped.
odd="$work/my games \$1 100%"
mkdir -p "$odd"
cp "$work/games/orbelle" "$odd/orbelle"
"$install" "$odd/orbelle" >/dev/null
line=$(grep '^Exec=' "$desktop")
want="Exec=\"$work/my games \\\\\$1 100%%/orbelle\" --deep-link %u"
[ "$line" = "$want" ] || fail "Exec line: $line (want $want)"

# A binary that is not there is refused with a clear message.
if "$install" "$work/missing/orbelle" 2>"$work/err"; then
    fail "a missing binary was accepted"
fi
grep -q "is not an executable" "$work/err" || fail "unclear message: $(cat "$work/err")"
echo "install-desktop: ok"
