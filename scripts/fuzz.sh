#!/usr/bin/env bash
# Builds the fuzz preset, replays every target's committed seeds (tests/fuzz/corpus/<target>/)
# once, then fuzzes each target for a fixed time. Inputs the fuzzer finds go to a scratch
# folder under build/fuzz/, never into the committed corpus; a crash, leak, undefined
# behaviour, hang or violated property fails the run and leaves the input in
# build/fuzz/artifacts/<target>/. KW_FUZZ_SECONDS sets the time per target (20 s).
set -euo pipefail
cd "$(dirname "$0")/.."
# clang's fuzz builds are large: at most 8 at a time.
KW_JOBS=${KW_JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}
source scripts/quiet-steps.sh

seconds=${KW_FUZZ_SECONDS:-20}
# One target per seed folder: fuzz_<folder> is built from tests/fuzz/CMakeLists.txt.
mapfile -t targets < <(ls tests/fuzz/corpus)
build=build/fuzz
bin=$build/tests/fuzz

kw_build fuzz

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Any value a decoder allocates for is bounded by its input: a large allocation is a fault.
options=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256)

for target in "${targets[@]}"; do
  echo "-- $target: replaying $(ls "tests/fuzz/corpus/$target" | wc -l) seeds"
  "$bin/fuzz_$target" "${options[@]}" "tests/fuzz/corpus/$target"/* >"$build/$target.replay.log" 2>&1 || {
    cat "$build/$target.replay.log"
    echo "FAILED: a committed seed of $target"
    exit 1
  }
done

# The targets run side by side, each in one process, each for the same time.
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$build/scratch/$target" "$build/artifacts/$target"
  "$bin/fuzz_$target" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target/" \
    "$build/scratch/$target" "tests/fuzz/corpus/$target" >"$build/$target.log" 2>&1 &
  pids+=($!)
done

passed=0
failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  log=$build/$target.log
  if wait "${pids[$i]}"; then
    # The last status line holds the coverage (cov: edges, ft: features) and the corpus.
    status=$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [^ ]+')
    runs=$(sed -nE 's/^stat::number_of_executed_units:\s+//p' "$log")
    rate=$(sed -nE 's/^stat::average_exec_per_sec:\s+//p' "$log")
    echo "-- $target: $runs runs, $rate exec/s, $status"
    passed=$((passed + 1))
  else
    tail -n 60 "$log"
    echo "FAILED: fuzzing $target (log $log, input in $build/artifacts/$target/)"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
