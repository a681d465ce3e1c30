#pragma once

#include <cstdint>
#include <string_view>

#include "util/SecuredMemoryStream.h"
#include "util/Streams.h"

namespace kw {

// A growable stream that tells its owner when its content changed, for the values of stream
// properties. It forwards everything to a zeroing memory stream it owns, so that the bytes
// it held are wiped when it goes. Every Write, LoadFromStream and LoadFromFile is a change,
// and so is Clear where the owner says so; reading, seeking, resizing and saving are not.
// Subclasses deliver the change to their event.
class TNotifyingMemoryStream : public TStream {
 public:
  // Whether emptying the stream with Clear counts as a change.
  enum class TClearNotice { Silent, Notify };

  TNotifyingMemoryStream(const TNotifyingMemoryStream&) = delete;
  TNotifyingMemoryStream& operator=(const TNotifyingMemoryStream&) = delete;

  int32_t Read(void* ABuffer, int32_t ACount) override { return FMemoryStream.Read(ABuffer, ACount); }
  int32_t Write(const void* ABuffer, int32_t ACount) override;
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override { return FMemoryStream.Seek(AOffset, AOrigin); }
  int64_t GetSize() override { return FMemoryStream.GetSize(); }
  void SetSize(int64_t ANewSize) override { FMemoryStream.SetSize(ANewSize); }
  // The content may be read in place; writing into it goes through Write, so that the
  // owner hears of it.
  const uint8_t* ContiguousContent() const override { return FMemoryStream.Memory(); }

  // Size 0, buffer released.
  void Clear();
  // Replaces the content with all of AStream, read from its start.
  void LoadFromStream(TStream& AStream);
  // Replaces the content with the file's. Raises EStreamError, and leaves the content as it
  // was, when the file cannot be opened or read or holds more than 2^31 - 1 bytes, which no
  // stream value can carry.
  void LoadFromFile(std::u16string_view AFileName);
  // Writes the whole content to AStream at its position.
  void SaveToStream(TStream& AStream) { FMemoryStream.SaveToStream(AStream); }
  // Raises EStreamError when the file cannot be created or written.
  void SaveToFile(std::u16string_view AFileName);

  // The buffer, Size() bytes; changes made through it are no change of the stream's.
  uint8_t* Memory() const { return FMemoryStream.Memory(); }
  int64_t Size() const { return FMemoryStream.Size(); }

 protected:
  explicit TNotifyingMemoryStream(TClearNotice AClearNotice,
                                  TMemoryBlockAllocator& AAllocator = TMemoryBlockAllocator::Heap())
      : FMemoryStream(AAllocator), FClearNotice(AClearNotice) {}
  ~TNotifyingMemoryStream() override = default;

  // Called after every change of the content.
  virtual void Changed() = 0;

  // The stream that holds the content, for owners that read or copy a value into it in
  // place: nothing done through it is a change.
  ThSecuredMemoryStream& InnerStream() { return FMemoryStream; }

 private:
  ThSecuredMemoryStream FMemoryStream;
  TClearNotice FClearNotice;
};

}  // namespace kw
