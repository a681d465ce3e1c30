#!/usr/bin/env bash
# The system's main job. The agent program is not built yet: this prepares the machine,
# builds the Windows target and says what exists so far.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/bootstrap.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"

cat <<'MSG'

TileAgent.exe does not exist yet, so there is nothing to run. What exists is built for
Windows in build/windows and tested under Wine (and natively) by scripts/test.sh; the
README's "What exists" lists it folder by folder.
MSG
