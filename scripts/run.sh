#!/usr/bin/env bash
# The system's main job: builds what the scene needs for Windows, optimised as it ships, and
# runs the scene under Wine: kwcore.exe as the password manager's main process with its store
# locked, TileAgent.exe, and the test sign-in application with a scripted user that clicks
# into the password box, unlocks the store in the master-password dialog, chooses a login in
# the choose-login dialog, signs in with a changed login and saves it in the add-account
# dialog, and closes the application. Every step says what happens and what came of it; a
# summary of what the main process received closes it. Both logs stay in build/scene/. Every
# process the scene started is ended, and so is the Wine server.
#   run.sh [--verbose] [--measure] [--pictures]
#     --verbose   both logs shown whole at the end
#     --measure   then the agent's timing programs (start, idle, detection; about 40 s; the
#                 stall and the halt while an application hangs, about 2 minutes; the loop's
#                 choose-login dialog and fill, about 30 s)
#     --pictures  the scene in real windows on a virtual X server (scripts/x11-pictures.sh),
#                 a picture of the screen kept at each step in build/pictures/
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/quiet-steps.sh

measure=false
pictures=false
verbose=()
for argument in "$@"; do
  case "$argument" in
    --measure) measure=true ;;
    --pictures) pictures=true ;;
    --verbose) verbose=(--verbose) ;;
    *) echo "usage: $0 [--verbose] [--measure] [--pictures]" >&2; exit 64 ;;
  esac
done

./scripts/bootstrap.sh
build="$PWD/build/windows-release"
targets=(tile_agent_scene)
what="TileAgent.exe, kwcore.exe (the reference main process), the test sign-in application and the scene"
if $measure; then
  targets+=(timing_agent timing_hang timing_loop)
  what+=", and the timing programs"
fi
echo "Building for Windows, optimised as it ships: $what."
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "The first build takes about 2 minutes with 6 parallel jobs; later runs build only what changed."
fi
kw_build windows-release "${targets[@]}"

wine_run="$PWD/scripts/wine-run.sh"
logs="$PWD/build/scene"
mkdir -p "$logs"
scene=(./tile_agent_scene.exe --logs "Z:${logs//\//\\}" "${verbose[@]}")

if $pictures; then
  source scripts/x11-pictures.sh
  kw_pictures_start 1366x768
  shots="$PWD/build/pictures"
  mkdir -p "$shots"
  echo
  # The scene asks for each picture on a line of its own and goes on once the file is there.
  (cd "$build/tests/e2e" && wine "${scene[@]}" --pictures "Z:${shots//\//\\}") |
    while IFS= read -r line; do
      line=${line%$'\r'}
      case "$line" in
        "picture "*) kw_picture "$shots/${line#picture }.png" ;;
        *) printf '%s\n' "$line" ;;
      esac
    done
  echo "The pictures are in $shots/."
  exit 0
fi

prefix="$build/wineprefix"
[ -f "$prefix/.kw-ready" ] || echo "Making the Wine prefix the scene runs in (the first run only: about 10 s and 700 MB): $prefix"
"$wine_run" --start "$prefix"
trap '"$wine_run" --stop "$prefix"' EXIT

echo
(cd "$build/tests/e2e" && "$wine_run" "$prefix" "${scene[@]}")
if $measure; then
  echo
  echo "== The agent's timing program (about 40 s)"
  (cd "$build/bench" && "$wine_run" "$prefix" ./timing_agent.exe)
  echo
  echo "== The agent while an application hangs (about 2 minutes)"
  (cd "$build/bench" && "$wine_run" "$prefix" ./timing_hang.exe)
  echo
  echo "== The loop's timing program (about 30 s)"
  (cd "$build/bench" && "$wine_run" "$prefix" ./timing_loop.exe)
fi
