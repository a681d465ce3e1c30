#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "util/BinaryStream.h"
#include "util/Streams.h"

// What the fuzz targets share: a failed property aborts, so that libFuzzer keeps the input
// that broke it; inputs are read in place, as a received message is.
namespace kw::fuzz {

// The stack trace libFuzzer prints on the abort names the place.
inline void Require(bool ACondition, const char* AWhat) {
  if (ACondition) return;
  std::fprintf(stderr, "property violated: %s\n", AWhat);
  std::abort();
}

// The input as a block of memory that belongs to no stream, the way a received message lies
// in its section: a read past its end is a fault the address sanitizer reports exactly.
class TInput {
 public:
  TInput(const uint8_t* AData, size_t ASize) : FBytes(AData, AData + ASize), FStream(FBytes.data(), Size()) {}
  TInput(const TInput&) = delete;
  TInput& operator=(const TInput&) = delete;

  TStream& Stream() { return FStream; }
  const std::vector<uint8_t>& Bytes() const { return FBytes; }

 private:
  uint32_t Size() const { return static_cast<uint32_t>(FBytes.size()); }

  std::vector<uint8_t> FBytes;
  ThCustomMappedStream FStream;
};

// The whole content of a memory stream.
inline std::vector<uint8_t> Content(TCustomMemoryStream& AStream) {
  const auto* memory = AStream.Memory();
  return std::vector<uint8_t>(memory, memory + AStream.GetSize());
}

// A stream that is not a memory stream, so that the generic paths of stream reads run.
class TPlainStream final : public TStream {
 public:
  int32_t Read(void* ABuffer, int32_t ACount) override { return FInner.Read(ABuffer, ACount); }
  int32_t Write(const void* ABuffer, int32_t ACount) override { return FInner.Write(ABuffer, ACount); }
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override { return FInner.Seek(AOffset, AOrigin); }
  void SetSize(int64_t ASize) override { FInner.SetSize(ASize); }

  std::vector<uint8_t> Content() { return fuzz::Content(FInner); }

 private:
  TMemoryStream FInner;
};

}  // namespace kw::fuzz
