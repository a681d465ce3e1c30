// The stream helpers against memcpy of the same bytes in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "util/BinaryStream.h"
#include "util/SecuredMemoryStream.h"

namespace kw {
namespace {

constexpr int MixedValues = 100000;  // in groups of five values
constexpr int64_t OneMiB = 1 << 20;

void WriteMixed(ThStream& s) {
  for (int i = 0; i < MixedValues / 5; ++i) {
    s.WriteInteger(i);
    s.WriteBoolean(i & 1);
    s.WriteDouble(i * 0.5);
    s.WriteWideStringInUTF8(u"TtsStringProperty");
    s.WriteWideString(u"Url");
  }
}

void BM_MixedValuesWriteAndRead(benchmark::State& state) {
  ThSecuredMemoryStream stream;
  ThStream s(stream);
  for (auto _ : state) {
    s.SetPosition(0);
    WriteMixed(s);
    s.SetPosition(0);
    for (int i = 0; i < MixedValues / 5; ++i) {
      benchmark::DoNotOptimize(s.ReadInteger());
      benchmark::DoNotOptimize(s.ReadBoolean());
      benchmark::DoNotOptimize(s.ReadDouble());
      benchmark::DoNotOptimize(s.ReadWideStringInUTF8());
      benchmark::DoNotOptimize(s.ReadWideString());
    }
  }
  state.SetItemsProcessed(state.iterations() * MixedValues);
  state.SetBytesProcessed(state.iterations() * stream.GetSize() * 2);
}
BENCHMARK(BM_MixedValuesWriteAndRead)->Unit(benchmark::kMicrosecond);

// The bytes the mixed values take, copied there and back.
void BM_MixedValuesMemcpy(benchmark::State& state) {
  TMemoryStream sample;
  ThStream s(sample);
  WriteMixed(s);
  const auto size = static_cast<size_t>(sample.GetSize());
  std::vector<uint8_t> wire(size), back(size);
  for (auto _ : state) {
    std::memcpy(wire.data(), sample.Memory(), size);
    benchmark::ClobberMemory();
    std::memcpy(back.data(), wire.data(), size);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * MixedValues);
  state.SetBytesProcessed(state.iterations() * size * 2);
}
BENCHMARK(BM_MixedValuesMemcpy)->Unit(benchmark::kMicrosecond);

void BM_Stream1MiBWriteAndRead(benchmark::State& state) {
  ThSecuredMemoryStream source, wire, target;
  source.SetSize(OneMiB);
  std::memset(source.Memory(), 0x5A, OneMiB);
  ThStream s(wire);
  for (auto _ : state) {
    s.SetPosition(0);
    s.WriteStream(&source);
    s.SetPosition(0);
    s.ReadStream(&target);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * OneMiB * 2);
}
BENCHMARK(BM_Stream1MiBWriteAndRead)->Unit(benchmark::kMicrosecond);

void BM_Stream1MiBMemcpy(benchmark::State& state) {
  std::vector<uint8_t> source(OneMiB, 0x5A), wire(OneMiB + 4), target(OneMiB);
  for (auto _ : state) {
    std::memcpy(wire.data() + 4, source.data(), OneMiB);
    benchmark::ClobberMemory();
    std::memcpy(target.data(), wire.data() + 4, OneMiB);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * OneMiB * 2);
}
BENCHMARK(BM_Stream1MiBMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kw

BENCHMARK_MAIN();
