// The unlock message enciphers the master password once per unlock: the time of that one
// EncodeString, alone and with the cipher's creation and keying. Below them, each cipher
// type's block throughput and key set-up, to show what wiping their working state costs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "security/CpxProvider.h"

namespace kw::security {
namespace {

const std::u16string Password64 = u"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!?";
const std::u16string SharedPassword = u"shared cipher password";

void BM_EncodeString64(benchmark::State& state) {
  RegisterCpxSecurityProvider();
  const auto cipher = kwCreateDefaultCipher();
  cipher->InitializeCipher(SharedPassword, 0, 0);
  for (auto _ : state) benchmark::DoNotOptimize(cipher->EncodeString(Password64));
}
BENCHMARK(BM_EncodeString64);

void BM_CreateKeyAndEncodeString64(benchmark::State& state) {
  RegisterCpxSecurityProvider();
  for (auto _ : state) {
    const auto cipher = kwCreateDefaultCipher();
    cipher->InitializeCipher(SharedPassword, 0, 0);
    benchmark::DoNotOptimize(cipher->EncodeString(Password64));
  }
}
BENCHMARK(BM_CreateKeyAndEncodeString64);

// Cipher types 0 to 7: AES, Blowfish, Twofish, GOST, Sapphire II, Diamond II, FROG, SCOP.
const std::vector<uint8_t> Key32(32, 0x5A);

void BM_Encode4K(benchmark::State& state) {
  const auto cipher = CreateCpxLibraryCipher(static_cast<uint32_t>(state.range(0)));
  cipher->Init(Key32.data(), Key32.size());
  std::vector<uint8_t> data(4096, 0xA5);
  for (auto _ : state) {
    cipher->Encode(data.data(), data.data(), data.size());
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_Encode4K)->DenseRange(0, 7);

void BM_Decode4K(benchmark::State& state) {
  const auto cipher = CreateCpxLibraryCipher(static_cast<uint32_t>(state.range(0)));
  cipher->Init(Key32.data(), Key32.size());
  std::vector<uint8_t> data(4096, 0xA5);
  for (auto _ : state) {
    cipher->Decode(data.data(), data.data(), data.size());
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_Decode4K)->DenseRange(0, 7);

void BM_KeySetUp(benchmark::State& state) {
  for (auto _ : state) {
    const auto cipher = CreateCpxLibraryCipher(static_cast<uint32_t>(state.range(0)));
    cipher->Init(Key32.data(), Key32.size());
    benchmark::DoNotOptimize(cipher->Vector());
  }
}
BENCHMARK(BM_KeySetUp)->DenseRange(0, 7);

}  // namespace
}  // namespace kw::security

BENCHMARK_MAIN();
