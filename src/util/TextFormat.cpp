#include "util/TextFormat.h"

#include <algorithm>
#include <iterator>

namespace kw {

namespace {

void AppendDigits(std::u16string& AText, uint64_t AValue, unsigned ABase, bool AUpper,
                  bool ANegative = false) {
  const char16_t* digits = AUpper ? u"0123456789ABCDEF" : u"0123456789abcdef";
  char16_t buffer[24];
  char16_t* first = std::end(buffer);
  do {
    *--first = digits[AValue % ABase];
    AValue /= ABase;
  } while (AValue != 0);
  if (ANegative) *--first = u'-';
  AText.append(first, std::end(buffer));
}

std::u16string Digits(uint64_t AValue, unsigned ABase, bool AUpper, bool ANegative = false) {
  std::u16string text;
  AppendDigits(text, AValue, ABase, AUpper, ANegative);
  return text;
}

}  // namespace

std::u16string IntToStr(int64_t AValue) {
  std::u16string text;
  AppendInt(text, AValue);
  return text;
}

void AppendInt(std::u16string& AText, int64_t AValue) {
  const uint64_t magnitude = AValue < 0 ? 0 - static_cast<uint64_t>(AValue) : AValue;
  AppendDigits(AText, magnitude, 10, false, AValue < 0);
}

std::u16string Format(std::u16string_view APattern, std::initializer_list<TFormatArg> AArgs) {
  std::u16string out;
  auto next = AArgs.begin();
  size_t i = 0;
  while (i < APattern.size()) {
    const char16_t c = APattern[i++];
    if (c != u'%' || i >= APattern.size()) {
      out += c;
      continue;
    }
    if (APattern[i] == u'%') {
      out += u'%';
      ++i;
      continue;
    }
    bool zeroPad = false;
    size_t width = 0, precision = 0;
    if (APattern[i] == u'0') zeroPad = true;
    while (i < APattern.size() && APattern[i] >= u'0' && APattern[i] <= u'9') width = width * 10 + (APattern[i++] - u'0');
    if (i < APattern.size() && APattern[i] == u'.') {
      ++i;
      while (i < APattern.size() && APattern[i] >= u'0' && APattern[i] <= u'9') precision = precision * 10 + (APattern[i++] - u'0');
    }
    if (i >= APattern.size()) break;
    const char16_t kind = APattern[i++];
    std::u16string field;
    const bool wantsText = kind == u's';
    if (next == AArgs.end() || next->IsText() != wantsText) {
      if (next != AArgs.end()) ++next;
      continue;
    }
    const TFormatArg& arg = *next++;
    switch (kind) {
      case u's': field = arg.Text(); break;
      case u'd': field = IntToStr(arg.Value()); break;
      case u'u': field = Digits(static_cast<uint64_t>(arg.Value()), 10, false); break;
      case u'x':
      case u'X': field = Digits(static_cast<uint32_t>(arg.Value()), 16, kind == u'X'); break;
      default: continue;
    }
    if (!wantsText) {
      const size_t sign = (!field.empty() && field[0] == u'-') ? 1 : 0;
      const size_t digits = std::max(precision, zeroPad ? width - std::min(width, sign) : 0);
      if (field.size() - sign < digits) field.insert(sign, digits - (field.size() - sign), u'0');
    }
    if (field.size() < width) field.insert(0, width - field.size(), u' ');
    out += field;
  }
  return out;
}

}  // namespace kw
