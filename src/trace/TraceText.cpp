#include "trace/TraceText.h"

#include <array>
#include <random>
#include <span>
#include <type_traits>

#include "trace/TraceArgs.h"
#include "util/ByteOrder.h"
#include "util/TextConversion.h"
#include "util/FileLocations.h"
#include "util/TextFormat.h"

namespace kw::trace {

namespace {

// Appends " [a, b]" for the arguments AIsLeftOver picks, from the first to the last or,
// ABackwards, from the last to the first. A separator goes only after some text: empty
// arguments at the start add nothing, and the brackets come only around some text.
template <class TIsLeftOver>
void AppendLeftOvers(std::u16string& AText, std::span<const std::u16string_view> AArgs, bool ABackwards,
                     TIsLeftOver&& AIsLeftOver) {
  const size_t opening = AText.size();
  AText += u" [";
  const size_t start = AText.size();
  for (size_t step = 0; step < AArgs.size(); ++step) {
    const size_t i = ABackwards ? AArgs.size() - 1 - step : step;
    if (!AIsLeftOver(i)) continue;
    if (AText.size() > start) AText += u", ";
    AText += AArgs[i];
  }
  if (AText.size() == start) {
    AText.resize(opening);
  } else {
    AText += u']';
  }
}

void AppendSequential(std::u16string& AText, std::u16string_view AMessage,
                      std::span<const std::u16string_view> AArgs) {
  size_t cursor = 0;
  // Once an argument finds no "%p", none after it can: the rest are left over.
  size_t placed = 0;
  for (; placed < AArgs.size(); ++placed) {
    const size_t found = AMessage.find(u"%p", cursor);
    if (found == std::u16string_view::npos) break;
    AText.append(AMessage.substr(cursor, found - cursor)).append(AArgs[placed]);
    cursor = found + 2;
  }
  AText.append(AMessage.substr(cursor));
  AppendLeftOvers(AText, AArgs, false, [&](size_t AIndex) { return AIndex >= placed; });
}

// The number of the placeholder that starts at ADigits (right after a "%"): the highest
// argument number whose decimal text ADigits starts with, or 0 for none.
size_t PlaceholderNumber(std::u16string_view ADigits, size_t AArgCount, size_t& ALength) {
  size_t number = 0, value = 0;
  ALength = 0;
  if (ADigits.empty() || ADigits[0] == u'0') return 0;
  for (size_t i = 0; i < ADigits.size() && ADigits[i] >= u'0' && ADigits[i] <= u'9'; ++i) {
    value = value * 10 + (ADigits[i] - u'0');
    if (value > AArgCount) break;
    number = value;
    ALength = i + 1;
  }
  return number;
}

void AppendNumbered(std::u16string& AText, std::u16string_view AMessage,
                    std::span<const std::u16string_view> AArgs) {
  // Which arguments found a placeholder: bits for the usual few, a list beyond.
  uint64_t usedBits = 0;
  std::vector<bool> usedList(AArgs.size() > 64 ? AArgs.size() : 0, false);
  const auto markUsed = [&](size_t AIndex) {
    if (usedList.empty()) {
      usedBits |= uint64_t{1} << AIndex;
    } else {
      usedList[AIndex] = true;
    }
  };
  const auto used = [&](size_t AIndex) {
    return usedList.empty() ? (usedBits >> AIndex & 1) != 0 : static_cast<bool>(usedList[AIndex]);
  };
  size_t cursor = 0;
  for (size_t i = AMessage.find(u'%'); i != std::u16string_view::npos; i = AMessage.find(u'%', i)) {
    size_t length = 0;
    const size_t number = PlaceholderNumber(AMessage.substr(i + 1), AArgs.size(), length);
    if (number == 0) {
      ++i;
      continue;
    }
    AText.append(AMessage.substr(cursor, i - cursor)).append(AArgs[number - 1]);
    markUsed(number - 1);
    i += 1 + length;
    cursor = i;
  }
  AText.append(AMessage.substr(cursor));
  AppendLeftOvers(AText, AArgs, true, [&](size_t AIndex) { return !used(AIndex); });
}

// The wide-character form std::wregex works on: UTF-16 on Windows, UTF-32 elsewhere.
std::wstring ToWide(std::u16string_view AText) {
  if constexpr (sizeof(wchar_t) == 2) {
    return std::wstring(AText.begin(), AText.end());
  } else {
    std::wstring out;
    out.reserve(AText.size());
    for (size_t i = 0; i < AText.size(); ++i) {
      char32_t c = AText[i];
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < AText.size() && AText[i + 1] >= 0xDC00 && AText[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (AText[++i] - 0xDC00);
      }
      out += static_cast<wchar_t>(c);
    }
    return out;
  }
}

}  // namespace

void AppendFilledArguments(std::u16string& AText, std::u16string_view AMessage,
                           std::span<const std::u16string_view> AArgs) {
  const bool sequential = AMessage.find(u"%p") != std::u16string_view::npos ||
                          AMessage.find(u'%') == std::u16string_view::npos;
  if (sequential) {
    AppendSequential(AText, AMessage, AArgs);
  } else {
    AppendNumbered(AText, AMessage, AArgs);
  }
}

std::u16string FillArguments(std::u16string_view AMessage, const std::vector<std::u16string>& AArgs) {
  const std::vector<std::u16string_view> args(AArgs.begin(), AArgs.end());
  std::u16string text;
  AppendFilledArguments(text, AMessage, args);
  return text;
}

std::u16string_view EventTypeWord(int32_t AEventType) {
  switch (AEventType) {
    case static_cast<int32_t>(TtsEventType::etError): return u"Error";
    case static_cast<int32_t>(TtsEventType::etInfo): return u"Info";
    default: return u"Unknown";
  }
}

void AppendTraceLineFields(std::u16string& ALine, std::u16string_view ASourceName,
                           std::u16string_view AActivityID, int32_t AEventType, int32_t AEventID) {
  ALine.append(u" [").append(ASourceName).append(u"]<").append(AActivityID).append(u"> ");
  ALine.append(u" ").append(EventTypeWord(AEventType)).append(u" (");
  AppendInt(ALine, AEventID);
  ALine.append(u") ");
}

std::u16string FormatTraceLine(std::u16string_view ATimeStamp, std::u16string_view ASourceName,
                               std::u16string_view AActivityID, int32_t AEventType, int32_t AEventID,
                               std::u16string_view AFilledMessage) {
  std::u16string line;
  line.reserve(ATimeStamp.size() + ASourceName.size() + AActivityID.size() + AFilledMessage.size() + 32);
  line.append(ATimeStamp);
  AppendTraceLineFields(line, ASourceName, AActivityID, AEventType, AEventID);
  line.append(AFilledMessage);
  return line;
}

std::u16string MaskProfile(std::u16string_view AText, std::u16string_view AProfile) {
  if (AProfile.empty()) return std::u16string(AText);
  size_t found = FindText(AText, AProfile);
  if (found == std::u16string_view::npos) return std::u16string(AText);

  const std::u16string_view withoutDelimiter = AProfile.substr(0, AProfile.size() - 1);
  const size_t parentEnd = withoutDelimiter.find_last_of(PathDelimiter);
  std::u16string masked(parentEnd == std::u16string_view::npos ? std::u16string_view() : AProfile.substr(0, parentEnd + 1));
  masked.append(u"%UserName%").push_back(PathDelimiter);

  std::u16string result;
  size_t cursor = 0;
  while (found != std::u16string_view::npos) {
    result.append(AText.substr(cursor, found - cursor)).append(masked);
    cursor = found + AProfile.size();
    const size_t next = FindText(AText.substr(cursor), AProfile);
    found = next == std::u16string_view::npos ? next : cursor + next;
  }
  result.append(AText.substr(cursor));
  return result;
}

uint32_t Crc32(const void* AData, size_t ASize) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  const auto* bytes = static_cast<const uint8_t*>(AData);
  for (size_t i = 0; i < ASize; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::u16string NewActivityID() {
  // A random (version 4) GUID in the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
  thread_local std::mt19937_64 generator{std::random_device{}()};
  // A destructor would run on freed storage when a thread of a MinGW build exits.
  static_assert(std::is_trivially_destructible_v<decltype(generator)>);
  uint8_t guid[16];
  for (int i = 0; i < 16; i += 8) {
    const uint64_t bits = generator();
    for (int k = 0; k < 8; ++k) guid[i + k] = static_cast<uint8_t>(bits >> (8 * k));
  }
  guid[6] = (guid[6] & 0x0F) | 0x40;
  guid[8] = (guid[8] & 0x3F) | 0x80;
  static constexpr char16_t hex[] = u"0123456789ABCDEF";
  std::u16string text = u"{";
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += u'-';
    text += hex[guid[i] >> 4];
    text += hex[guid[i] & 0x0F];
  }
  text += u'}';
  uint8_t bytes[76];
  StoreUtf16LittleEndian(bytes, text);
  return IntToStr(Crc32(bytes, text.size() * 2));
}

bool TDebugFilter::Matches(std::u16string_view AExpression, std::u16string_view ALine) {
  if (!FCompiled || AExpression != FExpression) {
    FExpression = AExpression;
    FCompiled = true;
    try {
      FRegex.emplace(ToWide(AExpression));
    } catch (const std::regex_error&) {
      FRegex.reset();
    }
  }
  if (!FRegex) return ALine.find(AExpression) != std::u16string_view::npos;
  // The standard library's matcher recurses per character it consumes: a line of a few
  // thousand characters could overflow a thread's stack, so only its start is searched.
  try {
    return std::regex_search(ToWide(ALine.substr(0, DebugFilterSearchLength)), *FRegex);
  } catch (const std::regex_error&) {
    return ALine.find(AExpression) != std::u16string_view::npos;
  }
}

}  // namespace kw::trace
