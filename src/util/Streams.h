#pragma once

#include <cstddef>
#include <cstdint>

namespace kw {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TMemoryStream;

// A seekable byte stream. Read and Write move up to ACount bytes and return how many they
// moved; ReadBuffer and WriteBuffer move exactly ACount or raise EReadError / EWriteError.
class TStream {
 public:
  virtual ~TStream() = default;

  virtual int32_t Read(void* ABuffer, int32_t ACount) = 0;
  virtual int32_t Write(const void* ABuffer, int32_t ACount) = 0;
  virtual int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) = 0;
  virtual int64_t GetSize();
  // Streams that cannot change their size ignore it.
  virtual void SetSize(int64_t /*ANewSize*/) {}

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t APosition) { Seek(APosition, TSeekOrigin::soBeginning); }

  void ReadBuffer(void* ABuffer, int64_t ACount);
  void WriteBuffer(const void* ABuffer, int64_t ACount);

  // Streams that keep their content in memory say so, so that a whole content is moved in
  // place instead of through a copy.
  //
  // The block that holds the GetSize() bytes of content, for reading them in place; nullptr
  // when the content is not kept in one block. An empty memory stream may have no block.
  virtual const uint8_t* ContiguousContent() const { return nullptr; }
  // A plain growable memory stream returns itself: one that callers may resize, fill
  // through its buffer and empty with its buffer released, since nothing watches its
  // content. Fixed blocks and streams that report their changes return nullptr.
  virtual TMemoryStream* GrowableMemory() { return nullptr; }
};

// A stream over a block of memory: reads and seeks within Size bytes. Seeking beyond the
// end is allowed; reading there gives nothing.
class TCustomMemoryStream : public TStream {
 public:
  int32_t Read(void* ABuffer, int32_t ACount) override;
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
  int64_t GetSize() override { return Size(); }
  const uint8_t* ContiguousContent() const override { return FMemory; }

  uint8_t* Memory() const { return FMemory; }
  int64_t Size() const { return static_cast<int64_t>(FSize); }
  // Writes the whole block to AStream.
  void SaveToStream(TStream& AStream);

 protected:
  void SetPointer(uint8_t* AMemory, size_t ASize) {
    FMemory = AMemory;
    FSize = ASize;
  }
  int64_t FPosition = 0;

 private:
  uint8_t* FMemory = nullptr;
  size_t FSize = 0;
};

// Where memory streams take their buffers from and return them to. Tests replace it to see
// what a buffer holds when it is returned.
class TMemoryBlockAllocator {
 public:
  virtual ~TMemoryBlockAllocator() = default;
  virtual uint8_t* Allocate(size_t ASize);
  virtual void Release(uint8_t* ABlock, size_t ASize) noexcept;

  static TMemoryBlockAllocator& Heap();
};

// A growable memory stream owning its buffer.
class TMemoryStream : public TCustomMemoryStream {
 public:
  explicit TMemoryStream(TMemoryBlockAllocator& AAllocator = TMemoryBlockAllocator::Heap());
  ~TMemoryStream() override;
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;

  int32_t Write(const void* ABuffer, int32_t ACount) override;
  // Grows the buffer when needed; shrinking keeps it.
  void SetSize(int64_t ANewSize) override;
  // Size 0, buffer released.
  void Clear();
  // Replaces the content with all of AStream, read from its start.
  void LoadFromStream(TStream& AStream);
  TMemoryStream* GrowableMemory() override { return this; }

  size_t Capacity() const { return FCapacity; }

 protected:
  // A stream made with AZeroOnRelease overwrites every buffer it gives up, on growth and on
  // release, with zeros first.
  TMemoryStream(TMemoryBlockAllocator& AAllocator, bool AZeroOnRelease);

 private:
  void Grow(size_t ANewCapacity);
  void Reserve(size_t ANeeded);
  void ReleaseBuffer() noexcept;

  TMemoryBlockAllocator& FAllocator;
  size_t FCapacity = 0;
  bool FZeroOnRelease = false;
};

}  // namespace kw
