#!/usr/bin/env bash
# Installs everything the build, the tests and the demo need on a Debian 12 machine, and the
# packages named on its command line too (what one script needs beyond that), and says what
# and how much before it does. Idempotent: when every package is present it only checks and
# says so.
set -euo pipefail

packages=(
  cmake g++ make ninja-build
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine64 wine libwine-dev
  googletest libbenchmark-dev nlohmann-json3-dev libspdlog-dev
  xvfb xauth
  clang libclang-rt-14-dev llvm
  openssl
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "bootstrap: the ${#packages[@]} packages the project needs are installed"
  exit 0
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
echo "bootstrap: installing ${#missing[@]} Debian packages with what they need: ${missing[*]}"
$sudo apt-get update -qq
# apt's own reckoning of the download and the disk space, before anything is installed.
apt-get install --assume-no --no-install-recommends "${missing[@]}" 2>/dev/null |
  grep -E '^(Need to get|After this operation)' | sed 's/^/bootstrap: /' || true
start=$SECONDS
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "bootstrap: installed in $((SECONDS - start)) s"
