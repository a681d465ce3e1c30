#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "util/ByteOrder.h"

namespace kw::transport {

// The bytes of a record that several processes share, with its fields reached at their
// offsets, little-endian, and only where they lie inside the bytes there are: a field that
// lies wholly or partly past the end reads as zero and is not written. So a record that
// another process created smaller than its layout is never read or written past its view.
class TRecordView {
 public:
  TRecordView() = default;
  explicit TRecordView(std::span<uint8_t> ABytes) : FBytes(ABytes) {}

  size_t Size() const { return FBytes.size(); }

  // The part of ASize bytes at AOffset, cut to what there is.
  std::span<uint8_t> Bytes(size_t AOffset, size_t ASize) const {
    if (AOffset >= FBytes.size()) return {};
    return FBytes.subspan(AOffset, std::min(ASize, FBytes.size() - AOffset));
  }
  TRecordView Part(size_t AOffset, size_t ASize) const { return TRecordView(Bytes(AOffset, ASize)); }

  template <TByteOrderValue T>
  T Get(size_t AOffset) const {
    return Fits(AOffset, sizeof(T)) ? LoadLittleEndian<T>(FBytes.data() + AOffset) : T{};
  }
  template <TByteOrderValue T>
  void Set(size_t AOffset, T AValue) const {
    if (Fits(AOffset, sizeof(T))) StoreLittleEndian(FBytes.data() + AOffset, AValue);
  }
  // A Boolean of TStorage's width: true when not zero; written as 1 or 0.
  template <class TStorage>
  bool GetBoolean(size_t AOffset) const {
    return Get<TStorage>(AOffset) != 0;
  }
  template <class TStorage>
  void SetBoolean(size_t AOffset, bool AValue) const {
    Set<TStorage>(AOffset, AValue ? 1 : 0);
  }

  // A 4-byte field that another process writes or reads while this one reads or writes it,
  // at any alignment, in one load or one store, so that neither side ever sees half of
  // the old value and half of the new. The field must not straddle a cache line, which at
  // the start of a mapped view, aligned to a page, no field below offset 60 does.
  uint32_t GetShared32(size_t AOffset) const {
    return Fits(AOffset, 4) ? reinterpret_cast<const volatile TUnaligned32*>(FBytes.data() + AOffset)->Value
                            : 0;
  }
  void SetShared32(size_t AOffset, uint32_t AValue) const {
    if (Fits(AOffset, 4)) reinterpret_cast<volatile TUnaligned32*>(FBytes.data() + AOffset)->Value = AValue;
  }

 private:
  // A 4-byte value at any address: the compiler knows it may be unaligned and may alias
  // the record's bytes, and a volatile access is one instruction on the processors this
  // program runs on (which read and write unaligned words).
  struct [[gnu::packed, gnu::may_alias]] TUnaligned32 {
    uint32_t Value;
  };
  static_assert(std::endian::native == std::endian::little, "shared words are stored in the host's order");

  bool Fits(size_t AOffset, size_t ASize) const {
    return AOffset <= FBytes.size() && ASize <= FBytes.size() - AOffset;
  }

  std::span<uint8_t> FBytes;
};

}  // namespace kw::transport
