#!/usr/bin/env bash
# Takes a picture of each of the agent's dialogs in each of its states and writes them to
# docs/images/: the dialogs shown by tools/dialog_host on the pictures' X server
# (scripts/x11-pictures.sh), each cut to the dialog's window. Installs what it needs,
# idempotently.
#   screenshots.sh [STATE...]   every state, or the states named
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/x11-pictures.sh

# The optimised build, as it ships.
cmake --preset windows-release >/dev/null
cmake --build --preset windows-release --target dialog_host -j "$(nproc)" >/dev/null
host="$PWD/build/windows-release/tools/dialog_host/dialog_host.exe"

kw_pictures_start 1024x768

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
  kw_picture "docs/images/$state.png" "$((right - left))" "$((bottom - top))" "$left" "$top"
  wait "$shown" || true
  rm -f "$output"
  echo "docs/images/$state.png"
done
