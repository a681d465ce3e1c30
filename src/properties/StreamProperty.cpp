#include "properties/StreamProperty.h"

#include <cstring>

namespace kw::properties {

namespace {

int HexDigit(char AChar) {
  if (AChar >= '0' && AChar <= '9') return AChar - '0';
  if (AChar >= 'a' && AChar <= 'f') return AChar - 'a' + 10;
  if (AChar >= 'A' && AChar <= 'F') return AChar - 'A' + 10;
  return -1;
}

}  // namespace

TkwStreamProperty::TkwStreamProperty(std::u16string_view AName) : TkwCustomProperty(AName) {
  FValue.SetOnChange(TkwMemoryStreamOnChangeEvent::Bind<&TkwStreamProperty::ehValueChange>(this));
}

void TkwStreamProperty::ehValueChange(TkwMemoryStream&) { SetModified(true); }

bool TkwStreamProperty::LoadFromHex(std::string_view AHexStr) {
  if (AHexStr.size() % 2 != 0) return false;
  const size_t size = AHexStr.size() / 2;
  FValue.SetSize(static_cast<int64_t>(size));
  FValue.SetPosition(0);
  uint8_t* bytes = FValue.Memory();
  bool converted = true;
  for (size_t i = 0; i < size; ++i) {
    const int high = HexDigit(AHexStr[2 * i]);
    const int low = HexDigit(AHexStr[2 * i + 1]);
    if (high < 0 || low < 0) {
      // What the stream held there before, or memory it never initialised, must not stay.
      std::memset(bytes + i, 0, size - i);
      converted = false;
      break;
    }
    bytes[i] = static_cast<uint8_t>(high << 4 | low);
  }
  SetModified(true);
  return converted;
}

bool TkwStreamProperty::IsEqual(const TkwCustomProperty& AProperty) const {
  if (!TkwCustomProperty::IsEqual(AProperty)) return false;
  const TkwMemoryStream& other = static_cast<const TkwStreamProperty&>(AProperty).FValue;
  const int64_t size = FValue.Size();
  return size == other.Size() && (size == 0 || std::memcmp(FValue.Memory(), other.Memory(), size) == 0);
}

void TkwStreamProperty::DoLoadFromStorage(TkwCustomStorage& AStorage) {
  FValue.Clear();
  AStorage.ReadStream(u"Value", &FValue);
}

void TkwStreamProperty::DoSaveToStorage(TkwCustomStorage& AStorage) {
  AStorage.WriteStream(u"Value", &FValue);
}

std::u16string TkwStreamProperty::GetAsString() const {
  static constexpr char16_t Digits[] = u"0123456789ABCDEF";
  // Read from the buffer, so that the stream's position stays where it was.
  const auto size = static_cast<size_t>(FValue.Size());
  const uint8_t* bytes = FValue.Memory();
  std::u16string text(2 * size, u'0');
  for (size_t i = 0; i < size; ++i) {
    text[2 * i] = Digits[bytes[i] >> 4];
    text[2 * i + 1] = Digits[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace kw::properties
