#pragma once

#include <cstdint>
#include <optional>
#include <regex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kw::trace {

// Appends the message with the arguments' texts filled in. "%p" placeholders take the
// arguments in order (also when the message holds no "%" at all); otherwise "%1", "%2", ...
// take the argument at that position, the highest number first so that "%12" is not "%1"
// and a "2". Arguments that found no placeholder follow as " [a, b]" (in numbered mode from
// the last to the first). Inserted texts are never searched again, so an argument that
// itself holds "%p" or "%1" stays as it is.
void AppendFilledArguments(std::u16string& AText, std::u16string_view AMessage,
                           std::span<const std::u16string_view> AArgs);
// The same as a new text.
std::u16string FillArguments(std::u16string_view AMessage, const std::vector<std::u16string>& AArgs);

// "Error", "Info" or "Unknown".
std::u16string_view EventTypeWord(int32_t AEventType);

// Appends what follows the time stamp in a log line, up to the message:
// " [Source]<Activity>  Info (911) ".
void AppendTraceLineFields(std::u16string& ALine, std::u16string_view ASourceName,
                           std::u16string_view AActivityID, int32_t AEventType, int32_t AEventID);

// One line of the log: "21.12.2026 09:15:02.417 [Source]<Activity>  Info (911) message",
// from the time stamp already in its text form.
std::u16string FormatTraceLine(std::u16string_view ATimeStamp, std::u16string_view ASourceName,
                               std::u16string_view AActivityID, int32_t AEventType, int32_t AEventID,
                               std::u16string_view AFilledMessage);

// AText with every occurrence of the profile folder AProfile (with its trailing delimiter),
// in any letter case, replaced by its parent folder followed by "%UserName%" and a
// delimiter: C:\Users\X\ becomes C:\Users\%UserName%\. An empty AProfile changes nothing.
std::u16string MaskProfile(std::u16string_view AText, std::u16string_view AProfile);

// A fresh activity identifier: the CRC-32 of the UTF-16LE text of a new GUID (braces
// included), in decimal.
std::u16string NewActivityID();

// CRC-32 with the reflected polynomial 0xEDB88320, initial value and final complement
// 0xFFFFFFFF.
uint32_t Crc32(const void* AData, size_t ASize);

// The "debugfilter" test: the value is a regular expression searched anywhere in the line
// (in its first DebugFilterSearchLength characters). The expression is compiled once per
// value; a value that is no valid expression is searched for as plain text instead of
// dropping every line.
class TDebugFilter {
 public:
  static constexpr size_t DebugFilterSearchLength = 1024;

  bool Matches(std::u16string_view AExpression, std::u16string_view ALine);

 private:
  std::u16string FExpression;
  std::optional<std::wregex> FRegex;
  bool FCompiled = false;
};

}  // namespace kw::trace
