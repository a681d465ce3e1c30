#!/usr/bin/env bash
# Takes a picture of each of the agent's dialogs in each of its states and writes them to
# docs/images/: the dialogs shown by tools/dialog_host under Xvfb, with Wine's x11 graphics
# driver in a prefix of the pictures' own (never the tests' headless one), photographed with
# ImageMagick and cut to the dialog's window. Installs what it needs, idempotently.
#   screenshots.sh [STATE...]   every state, or the states named
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/bootstrap.sh x11-utils imagemagick fonts-wine

# The optimised build, as it ships.
cmake --preset windows-release >/dev/null
cmake --build --preset windows-release --target dialog_host -j "$(nproc)" >/dev/null
host="$PWD/build/windows-release/tools/dialog_host/dialog_host.exe"

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export WINEPREFIX="$PWD/build/screenshots/wineprefix"
if [ ! -f "$WINEPREFIX/.kw-ready" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1
  # No window manager runs on the bare X server: Wine draws the system's frames itself.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
  # The system colours of Windows 10, which the dialogs' borders and faces come from, in
  # place of Wine's own scheme.
  while read -r name value; do
    wine reg add 'HKCU\Control Panel\Colors' /v "$name" /d "$value" /f >/dev/null 2>&1
  done <<'COLORS'
ActiveBorder 180 180 180
ButtonFace 240 240 240
ButtonText 0 0 0
GrayText 109 109 109
Window 255 255 255
WindowText 0 0 0
COLORS
  wineserver -w
  touch "$WINEPREFIX/.kw-ready"
fi

display=":$((90 + RANDOM % 9))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -nocursor >/dev/null 2>&1 &
xvfb=$!
server_started=""
cleanup() {
  [ -n "$server_started" ] && wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY="$display"
for _ in $(seq 50); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null 2>&1
server_started=yes

mkdir -p docs/images
states=(choose-login-3 choose-login-7 add-account add-login change-password add-account-error
        master-password master-password-error)
# Only the states named on the command line, when some are.
[ $# -gt 0 ] && states=("$@")
for state in "${states[@]}"; do
  output=$(mktemp)
  wine "$host" "$state" 4 >"$output" 2>/dev/null &
  shown=$!
  rect=""
  for _ in $(seq 200); do
    rect=$(grep -m1 '^window ' "$output" | tr -d '\r' || true)
    [ -n "$rect" ] && break
    sleep 0.05
  done
  if [ -z "$rect" ]; then
    echo "screenshots: $state did not show" >&2
    kill "$shown" 2>/dev/null || true
    exit 1
  fi
  read -r _ left top right bottom <<<"$rect"
  # The X server draws what Wine has sent by then.
  sleep 0.7
  import -display "$display" -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage \
    "docs/images/$state.png"
  wait "$shown" || true
  rm -f "$output"
  echo "docs/images/$state.png"
done
