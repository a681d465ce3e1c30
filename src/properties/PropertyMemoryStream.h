#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "util/Streams.h"
#include "util/SecuredMemoryStream.h"

namespace kw::properties {

class TkwMemoryStream;

using TkwMemoryStreamOnChangeEvent = std::function<void(TkwMemoryStream&)>;

// A memory stream that reports every change of its content: writes, emptying and loading
// fire OnChange after the inner stream did the work. Its buffer is overwritten with zeros
// before it is released, since a stream value may hold anything a caller traced.
class TkwMemoryStream : public TStream {
 public:
  TkwMemoryStream() = default;
  TkwMemoryStream(const TkwMemoryStream&) = delete;
  TkwMemoryStream& operator=(const TkwMemoryStream&) = delete;

  int32_t Read(void* ABuffer, int32_t ACount) override { return FMemoryStream.Read(ABuffer, ACount); }
  // Fires OnChange when bytes were written.
  int32_t Write(const void* ABuffer, int32_t ACount) override;
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override { return FMemoryStream.Seek(AOffset, AOrigin); }
  int64_t GetSize() override { return FMemoryStream.GetSize(); }
  void SetSize(int64_t ANewSize) override { FMemoryStream.SetSize(ANewSize); }

  // Size 0, buffer released.
  void Clear();
  // Replaces the content with all of AStream, read from its start.
  void LoadFromStream(TStream& AStream);
  // Replaces the content with the file's. Raises EStreamError when it cannot be read.
  void LoadFromFile(std::u16string_view AFileName);
  void SaveToStream(TStream& AStream) { FMemoryStream.SaveToStream(AStream); }
  // Raises EStreamError when the file cannot be written.
  void SaveToFile(std::u16string_view AFileName);

  uint8_t* Memory() const { return FMemoryStream.Memory(); }
  // A memory stream's GetSize only reads its size field.
  int64_t Size() const { return const_cast<ThSecuredMemoryStream&>(FMemoryStream).GetSize(); }

  const TkwMemoryStreamOnChangeEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TkwMemoryStreamOnChangeEvent AHandler) { FOnChange = std::move(AHandler); }

 private:
  void Changed() {
    if (FOnChange) FOnChange(*this);
  }

  ThSecuredMemoryStream FMemoryStream;
  TkwMemoryStreamOnChangeEvent FOnChange;
};

}  // namespace kw::properties
