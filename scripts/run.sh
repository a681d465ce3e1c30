#!/usr/bin/env bash
# The system's main job: builds what the scene needs for Windows, optimised as it ships, and
# runs the scene under Wine: kwcore.exe as the password manager's main process, TileAgent.exe,
# and the test sign-in application with a scripted user that clicks into the password box,
# gets the form filled, signs in and closes the application. Every step says what happens and
# what came of it; a summary of what the main process received closes it. Both logs stay in
# build/scene/. Every process the scene started is ended, and so is the Wine server.
#   run.sh [--verbose] [--measure]
#     --verbose  both logs shown whole at the end
#     --measure  then the agent's timing programs (start, idle, detection; about 40 s; the
#                stall and the halt while an application hangs, about 2 minutes)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/quiet-steps.sh

measure=false
verbose=()
for argument in "$@"; do
  case "$argument" in
    --measure) measure=true ;;
    --verbose) verbose=(--verbose) ;;
    *) echo "usage: $0 [--verbose] [--measure]" >&2; exit 64 ;;
  esac
done

./scripts/bootstrap.sh
build="$PWD/build/windows-release"
targets=(tile_agent_scene)
what="TileAgent.exe, kwcore.exe (the reference main process), the test sign-in application and the scene"
if $measure; then
  targets+=(timing_agent timing_hang)
  what+=", and the timing programs"
fi
echo "Building for Windows, optimised as it ships: $what."
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "The first build takes about 2 minutes with 6 parallel jobs; later runs build only what changed."
fi
kw_build windows-release "${targets[@]}"

wine_run="$PWD/scripts/wine-run.sh"
prefix="$build/wineprefix"
[ -f "$prefix/.kw-ready" ] || echo "Making the Wine prefix the scene runs in (the first run only: about 10 s and 700 MB): $prefix"
"$wine_run" --start "$prefix"
trap '"$wine_run" --stop "$prefix"' EXIT

logs="$PWD/build/scene"
mkdir -p "$logs"
echo
(cd "$build/tests/e2e" && "$wine_run" "$prefix" ./tile_agent_scene.exe --logs "Z:${logs//\//\\}" "${verbose[@]}")
if $measure; then
  echo
  echo "== The agent's timing program (about 40 s)"
  (cd "$build/bench" && "$wine_run" "$prefix" ./timing_agent.exe)
  echo
  echo "== The agent while an application hangs (about 2 minutes)"
  (cd "$build/bench" && "$wine_run" "$prefix" ./timing_hang.exe)
fi
