#include "trace/TraceText.h"

#include <array>
#include <random>
#include <type_traits>

#include "trace/TraceArgs.h"
#include "util/ByteOrder.h"
#include "util/TextConversion.h"
#include "util/FileLocations.h"
#include "util/TextFormat.h"

namespace kw::trace {

namespace {

void AppendLeftOver(std::u16string& ALeftOver, std::u16string_view AText) {
  if (!ALeftOver.empty()) ALeftOver += u", ";
  ALeftOver += AText;
}

std::u16string FillSequential(std::u16string_view AMessage, const std::vector<std::u16string>& AArgs,
                              std::u16string& ALeftOver) {
  std::u16string result;
  size_t cursor = 0;
  for (const auto& arg : AArgs) {
    const size_t found = AMessage.find(u"%p", cursor);
    if (found == std::u16string_view::npos) {
      AppendLeftOver(ALeftOver, arg);
      continue;
    }
    result.append(AMessage.substr(cursor, found - cursor)).append(arg);
    cursor = found + 2;
  }
  result.append(AMessage.substr(cursor));
  return result;
}

std::u16string FillNumbered(std::u16string_view AMessage, const std::vector<std::u16string>& AArgs,
                            std::u16string& ALeftOver) {
  std::vector<std::u16string> placeholders;
  for (size_t i = 1; i <= AArgs.size(); ++i) placeholders.push_back(u"%" + IntToStr(static_cast<int64_t>(i)));
  std::vector<bool> used(AArgs.size(), false);
  std::u16string result;
  for (size_t i = 0; i < AMessage.size();) {
    size_t taken = 0;
    if (AMessage[i] == u'%') {
      for (size_t n = AArgs.size(); n >= 1; --n) {
        if (AMessage.substr(i).starts_with(placeholders[n - 1])) {
          result += AArgs[n - 1];
          used[n - 1] = true;
          taken = placeholders[n - 1].size();
          break;
        }
      }
    }
    if (taken == 0) {
      result += AMessage[i];
      taken = 1;
    }
    i += taken;
  }
  for (size_t n = AArgs.size(); n >= 1; --n) {
    if (!used[n - 1]) AppendLeftOver(ALeftOver, AArgs[n - 1]);
  }
  return result;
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

std::u16string FillArguments(std::u16string_view AMessage, const std::vector<std::u16string>& AArgs) {
  const bool sequential = AMessage.find(u"%p") != std::u16string_view::npos ||
                          AMessage.find(u'%') == std::u16string_view::npos;
  std::u16string leftOver;
  std::u16string result = sequential ? FillSequential(AMessage, AArgs, leftOver)
                                     : FillNumbered(AMessage, AArgs, leftOver);
  if (!leftOver.empty()) result.append(u" [").append(leftOver).append(u"]");
  return result;
}

std::u16string_view EventTypeWord(int32_t AEventType) {
  switch (AEventType) {
    case static_cast<int32_t>(TtsEventType::etError): return u"Error";
    case static_cast<int32_t>(TtsEventType::etInfo): return u"Info";
    default: return u"Unknown";
  }
}

std::u16string FormatTraceLine(std::u16string_view ATimeStamp, std::u16string_view ASourceName,
                               std::u16string_view AActivityID, int32_t AEventType, int32_t AEventID,
                               std::u16string_view AFilledMessage) {
  std::u16string line;
  line.reserve(ATimeStamp.size() + ASourceName.size() + AActivityID.size() + AFilledMessage.size() + 32);
  line.append(ATimeStamp).append(u" [").append(ASourceName).append(u"]<").append(AActivityID).append(u"> ");
  line.append(u" ").append(EventTypeWord(AEventType)).append(u" (").append(IntToStr(AEventID)).append(u") ");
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
