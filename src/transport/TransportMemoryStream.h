#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/MethodEvent.h"
#include "util/Streams.h"
#include "util/SecuredMemoryStream.h"

namespace kw::transport {

class TtsMemoryStream;

using TtsMemoryStreamOnChangeEvent = TMethodEvent<TtsMemoryStream&>;

// The value of a stream property: a growable stream that tells its owner when its content
// was changed. It forwards everything to a zeroing memory stream it owns, so that the bytes
// it held are wiped when it goes. Writing and loading fire OnChange; reading, seeking,
// resizing, Clear and saving do not.
class TtsMemoryStream final : public TStream {
 public:
  explicit TtsMemoryStream(TMemoryBlockAllocator& AAllocator = TMemoryBlockAllocator::Heap())
      : FMemoryStream(AAllocator) {}

  int32_t Read(void* ABuffer, int32_t ACount) override { return FMemoryStream.Read(ABuffer, ACount); }
  int32_t Write(const void* ABuffer, int32_t ACount) override;
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override { return FMemoryStream.Seek(AOffset, AOrigin); }
  int64_t GetSize() override { return FMemoryStream.GetSize(); }
  void SetSize(int64_t ANewSize) override { FMemoryStream.SetSize(ANewSize); }

  void Clear() { FMemoryStream.Clear(); }
  // Replaces the content with all of AStream, read from its start.
  void LoadFromStream(TStream& AStream);
  // Raises EStreamError when the file cannot be opened or read.
  void LoadFromFile(const std::u16string& AFileName);
  // Writes the whole content to AStream at its position.
  void SaveToStream(TStream& AStream) { FMemoryStream.SaveToStream(AStream); }
  // Raises EStreamError when the file cannot be created or written.
  void SaveToFile(const std::u16string& AFileName);

  const TtsMemoryStreamOnChangeEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TtsMemoryStreamOnChangeEvent AEvent) { FOnChange = AEvent; }

 private:
  friend class TtsStreamProperty;

  void Changed() {
    if (FOnChange) FOnChange(*this);
  }

  ThSecuredMemoryStream FMemoryStream;
  TtsMemoryStreamOnChangeEvent FOnChange;
};

}  // namespace kw::transport
