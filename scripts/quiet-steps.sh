# Sourced by the commands: a build or a test run prints one line when it goes well, and its
# whole output when it fails, so that a CI log shows what broke and nothing else. Each
# step's full output stays in build/logs/ either way.
#   kw_build PRESET [TARGET...]   configure and build (only TARGETs when given)
#   kw_test PRESET                run the preset's tests
# KW_JOBS sets the parallel jobs (every core by default).

kw_jobs=${KW_JOBS:-$(nproc)}
kw_logs="$PWD/build/logs"

kw_build() {
  local preset=$1
  shift
  local log="$kw_logs/$preset.build.log" start=$SECONDS targets=()
  for target in "$@"; do targets+=(--target "$target"); done
  mkdir -p "$kw_logs"
  if cmake --preset "$preset" >"$log" 2>&1 &&
     cmake --build --preset "$preset" -j "$kw_jobs" "${targets[@]}" >>"$log" 2>&1; then
    echo "build $preset: done in $((SECONDS - start)) s"
  else
    cat "$log"
    echo "build $preset: FAILED (the output above; also in $log)"
    return 1
  fi
}

kw_test() {
  local preset=$1
  local log="$kw_logs/$preset.test.log" start=$SECONDS
  mkdir -p "$kw_logs"
  if ctest --preset "$preset" -j "$kw_jobs" >"$log" 2>&1; then
    echo "test $preset: $(grep -E '^[0-9]+% tests passed' "$log") in $((SECONDS - start)) s"
  else
    # The preset shows a failing test's output; the list of failures closes the log.
    cat "$log"
    echo "test $preset: FAILED (the output above; also in $log)"
    return 1
  fi
}
