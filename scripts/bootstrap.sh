#!/usr/bin/env bash
# Installs everything the build, the tests and the demo need on a Debian 12 machine, and the
# packages named on its command line too (what one script needs beyond that).
# Idempotent: when every package is present it only checks and returns.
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

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
