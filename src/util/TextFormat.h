#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kw {

// One argument of Format: a text or an integer.
class TFormatArg {
 public:
  TFormatArg(std::u16string_view AText) : FText(AText), FIsText(true) {}
  TFormatArg(const std::u16string& AText) : FText(AText), FIsText(true) {}
  TFormatArg(const char16_t* AText) : FText(AText), FIsText(true) {}
  TFormatArg(int64_t AValue) : FValue(AValue) {}
  TFormatArg(int32_t AValue) : FValue(AValue) {}
  TFormatArg(uint32_t AValue) : FValue(AValue) {}

  bool IsText() const { return FIsText; }
  std::u16string_view Text() const { return FText; }
  int64_t Value() const { return FValue; }

 private:
  std::u16string_view FText;
  int64_t FValue = 0;
  bool FIsText = false;
};

// Fills the directives of APattern from AArgs in order: %s (text), %d, %u, %x and %X
// (integers, %x and %X as unsigned 32-bit), each with an optional width and, for integers,
// an optional ".N" minimum digit count; "%%" is a percent sign. A directive without an
// argument of its kind is left out.
std::u16string Format(std::u16string_view APattern, std::initializer_list<TFormatArg> AArgs);

// Decimal text of an integer.
std::u16string IntToStr(int64_t AValue);
// The same appended to AText, with no text of its own made.
void AppendInt(std::u16string& AText, int64_t AValue);

}  // namespace kw
