#include "properties/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kw::properties {

namespace {

constexpr int Precision = 15;

}  // namespace

std::u16string ExtendedToText(TExtended AValue, char16_t ADecimalSeparator) {
  if (std::isnan(AValue)) return u"NAN";
  if (std::isinf(AValue)) return AValue < 0 ? u"-INF" : u"INF";
  if (AValue == 0) return u"0";

  // Rounded once, to the digits shown: "d.dddddddddddddde[+-]x".
  char scientific[64];
  const auto result = std::to_chars(scientific, scientific + sizeof scientific, AValue,
                                    std::chars_format::scientific, Precision - 1);
  *result.ptr = '\0';
  const char* p = scientific;
  const bool negative = *p == '-';
  if (negative) ++p;
  char digits[Precision];
  int count = 0;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits[count++] = *p;
  }
  const int exponent = std::atoi(p + 1);
  while (count > 1 && digits[count - 1] == '0') --count;

  std::u16string text;
  if (negative) text += u'-';
  if (exponent >= -4 && exponent < Precision) {
    if (exponent < 0) {
      text += u'0';
      text += ADecimalSeparator;
      text.append(-exponent - 1, u'0');
      for (int i = 0; i < count; ++i) text += static_cast<char16_t>(digits[i]);
    } else {
      for (int i = 0; i <= exponent; ++i) text += i < count ? static_cast<char16_t>(digits[i]) : u'0';
      if (count > exponent + 1) {
        text += ADecimalSeparator;
        for (int i = exponent + 1; i < count; ++i) text += static_cast<char16_t>(digits[i]);
      }
    }
    return text;
  }
  text += static_cast<char16_t>(digits[0]);
  if (count > 1) {
    text += ADecimalSeparator;
    for (int i = 1; i < count; ++i) text += static_cast<char16_t>(digits[i]);
  }
  text += u'E';
  if (exponent < 0) text += u'-';
  char exponentDigits[8];
  const auto end =
      std::to_chars(exponentDigits, exponentDigits + sizeof exponentDigits, std::abs(exponent)).ptr;
  for (const char* d = exponentDigits; d != end; ++d) text += static_cast<char16_t>(*d);
  return text;
}

std::u16string CurrencyToText(TCurrency AValue, char16_t ADecimalSeparator) {
  // The magnitude as unsigned, so that the smallest amount has one too.
  const uint64_t magnitude = AValue.Value < 0 ? 0 - static_cast<uint64_t>(AValue.Value) : AValue.Value;
  char whole[24];
  const auto end = std::to_chars(whole, whole + sizeof whole, magnitude / 10000).ptr;
  std::u16string text;
  if (AValue.Value < 0) text += u'-';
  for (const char* d = whole; d != end; ++d) text += static_cast<char16_t>(*d);
  unsigned fraction = static_cast<unsigned>(magnitude % 10000);
  if (fraction != 0) {
    text += ADecimalSeparator;
    for (unsigned divisor = 1000; fraction != 0; divisor /= 10) {
      text += static_cast<char16_t>(u'0' + fraction / divisor);
      fraction %= divisor;
    }
  }
  return text;
}

}  // namespace kw::properties
