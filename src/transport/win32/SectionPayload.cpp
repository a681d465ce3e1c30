#include "transport/win32/SectionPayload.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "util/BinaryStream.h"
#include "util/Exceptions.h"

namespace kw::transport {

namespace {

// Writes into a block of fixed capacity, or only counts when there is no block. Its size is
// how far it was written, as a memory stream's is: a group's writer seeks back to put its
// count and then to the size, the end of what it wrote so far.
class TBlockStream final : public TStream {
 public:
  TBlockStream(uint8_t* AAt, uint32_t ACapacity) : FAt(AAt), FCapacity(ACapacity) {}

  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void* ABuffer, int32_t ACount) override {
    if (ACount <= 0 || FPosition < 0) return 0;
    const int64_t end = FPosition + ACount;
    if (FAt) {
      if (end > FCapacity) return 0;
      std::memcpy(FAt + FPosition, ABuffer, static_cast<size_t>(ACount));
    }
    FPosition = end;
    FSize = std::max(FSize, end);
    return ACount;
  }
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override {
    switch (AOrigin) {
      case TSeekOrigin::soBeginning:
        FPosition = AOffset;
        break;
      case TSeekOrigin::soCurrent:
        FPosition += AOffset;
        break;
      case TSeekOrigin::soEnd:
        FPosition = FSize + AOffset;
        break;
    }
    return FPosition;
  }
  int64_t GetSize() override { return FSize; }

 private:
  uint8_t* FAt;
  int64_t FCapacity;
  int64_t FPosition = 0;
  int64_t FSize = 0;
};

void SavePayload(TtsCustomMessage& AMessage, TPayloadKind AKind, TStream& AStream) {
  if (AKind == TPayloadKind::WithClassName) ThStream(AStream).WriteWideStringInUTF8(AMessage.GetClassName());
  AMessage.SaveToStream(&AStream);
}

}  // namespace

uint32_t MessagePayloadSize(TtsCustomMessage& AMessage, TPayloadKind AKind) {
  TBlockStream counter(nullptr, 0);
  SavePayload(AMessage, AKind, counter);
  const int64_t size = counter.GetSize();
  if (size > std::numeric_limits<uint32_t>::max()) throw EWriteError();
  return static_cast<uint32_t>(size);
}

void WriteMessagePayload(TtsCustomMessage& AMessage, TPayloadKind AKind, uint8_t* AAt, uint32_t ASize) {
  TBlockStream stream(AAt, ASize);
  SavePayload(AMessage, AKind, stream);
  if (stream.GetSize() != static_cast<int64_t>(ASize)) throw EWriteError();
}

}  // namespace kw::transport
