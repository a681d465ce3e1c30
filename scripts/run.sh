#!/usr/bin/env bash
# The system's main job: builds everything for Windows, optimised as it ships, and runs the
# scene under Wine: kwcore.exe as the password manager's main process, TileAgent.exe, and the
# test sign-in application with a scripted user that clicks into the password box, gets the
# form filled, signs in and closes the application. Every step is told as it happens, then
# both logs are shown; every process the scene started is ended, and so is the Wine server.
#   run.sh            the scene
#   run.sh --measure  the scene, then the agent's timing programs (start, idle, detection; the
#                     stall and the halt while an application hangs)
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/bootstrap.sh
cmake --preset windows-release >/dev/null
cmake --build --preset windows-release -j "$(nproc)"

wine_run="$PWD/scripts/wine-run.sh"
build="$PWD/build/windows-release"
prefix="$build/wineprefix"
"$wine_run" --start "$prefix"
trap '"$wine_run" --stop "$prefix"' EXIT

(cd "$build/tests/e2e" && "$wine_run" "$prefix" ./tile_agent_scene.exe)
if [ "${1:-}" = "--measure" ]; then
  echo
  (cd "$build/bench" && "$wine_run" "$prefix" ./timing_agent.exe)
  echo
  (cd "$build/bench" && "$wine_run" "$prefix" ./timing_hang.exe)
fi
