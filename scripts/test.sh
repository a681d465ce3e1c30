#!/usr/bin/env bash
# Installs what is missing, builds every target and runs every test: the portable core
# natively (AddressSanitizer and UBSan, then ThreadSanitizer), everything for Windows under
# Wine (the Debug build, then the optimised build as it ships), the include-order check, and
# last the decoders' fuzz targets (their seeds, then a short run of each; scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/bootstrap.sh
./scripts/check-layers.sh
jobs=$(nproc)

for preset in native native-tsan windows windows-release; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

./scripts/fuzz.sh
