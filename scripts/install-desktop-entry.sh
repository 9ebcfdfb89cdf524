#!/bin/sh
# Registers the game for this user as the handler of its link scheme ("zembrola://", the return
# of the sign-ins from the browser): a desktop entry in ~/.local/share/applications that starts
# the built game with the address, and, where the xdg tools are installed, that entry as the
# scheme's default handler. Quiet and safe to run again; RABBIT_NO_DESKTOP_ENTRY=1 skips it.
# RABBIT_EXECUTABLE names the game to start (default: the release build of scripts/run-game.sh).
set -eu
[ -n "${RABBIT_NO_DESKTOP_ENTRY:-}" ] && exit 0
[ -n "${HOME:-}" ] || exit 0
root=$(cd "$(dirname "$0")/.." && pwd)
exe="${RABBIT_EXECUTABLE:-$root/build/release/app/rabbit}"
# The path goes into the entry's command line unquoted: only plain path characters are allowed.
case "$exe" in
  /*) ;;
  *) echo "desktop entry skipped: RABBIT_EXECUTABLE must be an absolute path" >&2; exit 0 ;;
esac
if printf '%s' "$exe" | grep -q '[^A-Za-z0-9/._+-]'; then
  echo "desktop entry skipped: the game's path holds characters a desktop entry cannot take plainly" >&2
  exit 0
fi
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
entry="$apps/rabbit-zembrola.desktop"
content="[Desktop Entry]
Type=Application
Name=Rabbit
Comment=The rabbit's jumping game
Exec=$exe %u
Terminal=false
NoDisplay=true
MimeType=x-scheme-handler/zembrola;
"
if [ -f "$entry" ] && [ "$(cat "$entry")" = "$(printf '%s' "$content")" ]; then
  exit 0
fi
mkdir -p "$apps"
printf '%s' "$content" > "$entry.tmp"
mv "$entry.tmp" "$entry"
if command -v xdg-mime >/dev/null 2>&1; then
  xdg-mime default rabbit-zembrola.desktop x-scheme-handler/zembrola || echo "xdg-mime could not register the link scheme" >&2
else
  echo "desktop entry written to $entry; xdg-mime is missing (package xdg-utils), so the link scheme is not registered" >&2
fi
if command -v update-desktop-database >/dev/null 2>&1; then update-desktop-database -q "$apps" || true; fi
