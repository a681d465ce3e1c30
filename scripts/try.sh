#!/usr/bin/env bash
# Tries the agent on any Windows program: starts kwcore.exe (the reference main process) and
# TileAgent.exe under Wine, then PROGRAM with its arguments, and tells every report the main
# process receives as it arrives, until Ctrl-C. Then the program is asked to close (and ended
# when it does not), the agent halted and kwcore.exe stopped: every process it started is
# ended on the way out, and so is the Wine server if this script started it. Both logs stay
# in build/try/. The program runs in the folder this script was started from.
#   try.sh PROGRAM.exe [ARGS...]
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM.exe [ARGS...]   (for example build/windows-release/tools/signin_app/signin_app.exe)" >&2
  exit 64
fi
program=$(realpath -e "$1" 2>/dev/null) || { echo "try.sh: no program $1" >&2; exit 66; }
shift
root=$(cd "$(dirname "$0")/.." && pwd)

(cd "$root" && ./scripts/bootstrap.sh && source scripts/quiet-steps.sh && kw_build windows-release tile_agent_try)

wine_run="$root/scripts/wine-run.sh"
build="$root/build/windows-release"
prefix="$build/wineprefix"
logs="$root/build/try"
mkdir -p "$logs"
# Windows names a Linux path under drive Z:.
windows_path() { local path=${1//\//\\}; echo "Z:$path"; }

"$wine_run" --start "$prefix"
stop_fifo="$logs/stop"
rm -f "$stop_fifo"
mkfifo "$stop_fifo"
# A session of its own: Ctrl-C reaches this script only, which then stops the programs in
# order instead of Wine breaking them off.
setsid "$wine_run" "$prefix" "$build/tests/e2e/tile_agent_try.exe" --logs "$(windows_path "$logs")" \
  "$(windows_path "$program")" "$@" <"$stop_fifo" &
try_pid=$!
exec 3>"$stop_fifo"

stop() {
  trap - INT TERM EXIT
  echo quit >&3 2>/dev/null || true
  exec 3>&-
  # The program is given 3 s to close, the agent and kwcore.exe theirs; then Wine's end.
  for _ in $(seq 150); do
    kill -0 "$try_pid" 2>/dev/null || break
    sleep 0.2
  done
  kill "$try_pid" 2>/dev/null || true
  wait "$try_pid" 2>/dev/null || true
  rm -f "$stop_fifo"
  "$wine_run" --stop "$prefix"
}
trap stop INT TERM EXIT
wait "$try_pid" || true
