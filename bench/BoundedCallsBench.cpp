// What bounding a call costs: a call handed to a worker of the bounded calls and waited for,
// beside the same function called directly. The platform's backends make each call that may
// reach another process so; one such call under Wine costs a cross-process round trip of
// tens of microseconds or more, which this figure is to be set beside.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "metro/BoundedCalls.h"

namespace kw::metro {
namespace {

int32_t Work(int32_t AValue) {
  benchmark::DoNotOptimize(AValue);
  return AValue + 1;
}

void BM_DirectCall(benchmark::State& AState) {
  int32_t value = 0;
  for (auto _ : AState) value = Work(value);
  benchmark::DoNotOptimize(value);
}

void BM_BoundedCall(benchmark::State& AState) {
  TBoundedCalls calls({});
  int32_t value = 0;
  for (auto _ : AState) {
    value = calls.Call(TApplication{1, 1}, [value](TBoundedCalls::TScope&) { return Work(value); }).value_or(0);
  }
  benchmark::DoNotOptimize(value);
}

BENCHMARK(BM_DirectCall);
BENCHMARK(BM_BoundedCall);

}  // namespace
}  // namespace kw::metro

BENCHMARK_MAIN();
