#!/usr/bin/env bash
# Runs a Windows program of the build under Wine in the build's own prefix.
#   wine-run.sh PREFIX PROGRAM [ARGS...]   run PROGRAM (creating PREFIX on first use)
#   wine-run.sh --start PREFIX             start a persistent wineserver for a test run
#   wine-run.sh --stop PREFIX              stop that wineserver, if --start started it
# The prefix is headless (graphics driver "null"), reports Windows 10 and is never the
# user's own; nothing is stopped that this script did not start.
set -euo pipefail

# Without Wine nothing here can run: say so, rather than fail with a bare 127.
missing=()
for tool in wine wineboot wineserver; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "wine-run.sh: Wine is missing (no ${missing[*]} on the PATH); the Windows programs run under it." >&2
  echo "  Install it with ./scripts/bootstrap.sh, or on Debian 12: sudo apt-get install wine wine64" >&2
  exit 127
fi

export WINEDEBUG=-all
# No Mono or Gecko installers at prefix creation (the tests need neither), and no debugger
# for a program that crashes: it ends at once instead of waiting for one until its time-out.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"

prepare_prefix() {
  export WINEPREFIX="$1"
  [ -f "$WINEPREFIX/.kw-ready" ] && return 0
  mkdir -p "$WINEPREFIX"
  # Parallel tests may all arrive first: one creates the prefix, the others wait for it.
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.kw-ready" ]; then
    wineboot --init >/dev/null 2>&1 || true
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1
    # Registry changes reach the files only when the server writes them out.
    wineserver -w
    touch "$WINEPREFIX/.kw-ready"
  fi
  flock -u 9
  exec 9>&-
}

case "${1:-}" in
  --start)
    prepare_prefix "$2"
    status=0
    # Detached from our output: CTest waits until every holder of its pipe is gone.
    wineserver -p </dev/null >/dev/null 2>&1 || status=$?
    # 2: a server for this prefix was already running; it is not ours to stop.
    if [ "$status" -eq 0 ]; then
      touch "$WINEPREFIX/.kw-server-started"
      # The first program of a server starts Wine's own services, which live as long as the
      # server and keep the output they inherit: let them inherit nothing of the test run's.
      wine cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 || true
    elif [ "$status" -ne 2 ]; then
      exit "$status"
    fi
    ;;
  --stop)
    export WINEPREFIX="$2"
    if [ -f "$WINEPREFIX/.kw-server-started" ]; then
      rm -f "$WINEPREFIX/.kw-server-started"
      wineserver -k || true
    fi
    ;;
  *)
    [ $# -ge 2 ] || { echo "usage: $0 PREFIX PROGRAM [ARGS...]" >&2; exit 64; }
    prepare_prefix "$1"
    shift
    exec wine "$@"
    ;;
esac
