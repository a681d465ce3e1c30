#!/usr/bin/env bash
# Installs what is missing, builds every target and runs every test: the portable core
# natively (AddressSanitizer and UBSan, then ThreadSanitizer), everything for Windows under
# Wine (the Debug build, then the optimised build as it ships), the include-order check, and
# last the decoders' fuzz targets (their seeds, then a short run of each; scripts/fuzz.sh).
# Each build and test run prints one line, or its whole output when it fails (build/logs/).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/quiet-steps.sh

./scripts/bootstrap.sh
./scripts/check-layers.sh

for preset in native native-tsan windows windows-release; do
  kw_build "$preset"
  kw_test "$preset"
done

./scripts/fuzz.sh
