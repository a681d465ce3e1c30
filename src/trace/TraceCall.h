#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "trace/TraceSource.h"

// The trace call every part of the program makes:
//
//   KW_TRACE(etInfo, 911, u"GetFormInfo: password box %1", name);
//   KW_TRACE_BRACKET(bracket, 911, u"ChooseLogin");   // "ChooseLogin >>" now, "ChooseLogin <<" at scope end
//   bracket.Close(u"ChooseLogin << Result: %p", {result});
//
// The source is found once per call site and kept, and its enabled flag is tested inline:
// on a disabled source the call costs one load of the kept pointer and one relaxed load of
// the flag; no argument is built, not even the message's length is counted. On an enabled
// source the listeners are asked next whether any may take an event of that type and
// identifier. Arguments follow the message and are evaluated only when one may.
namespace kw::trace {

// The source every part of the program traces to.
inline constexpr std::u16string_view ProgramSourceName = u"KEYWARD_LOG";

// The source a call site keeps; never null. Sources outlive the process-wide trace system,
// so the pointer stays valid at program end: the source is off from then on, and a call
// site first reached after the end gets a source that is never enabled.
TtsTraceSource* CallSiteSource(std::u16string_view AName) noexcept;

// A string literal's text, its length taken from its type rather than counted.
template <size_t N>
constexpr std::u16string_view LiteralText(const char16_t (&AText)[N]) noexcept {
  return {AText, N - 1};
}

// Writes "AName >>" when made and "AName <<" when its scope ends, on every path, unless
// Close wrote the closing line first. Both lines are etInfo events of AEventID; each is
// written when the source is enabled at that moment. ASource is never null.
class TTraceBracket {
 public:
  TTraceBracket(TtsTraceSource* ASource, int32_t AEventID, std::u16string_view AOpening,
                std::u16string_view AClosing) noexcept
      : FSource(ASource), FEventID(AEventID), FClosing(AClosing) {
    if (FSource->Enabled()) FSource->Trace(etInfo, FEventID, AOpening);
  }
  ~TTraceBracket() {
    if (!FClosed && FSource->Enabled()) FSource->Trace(etInfo, FEventID, FClosing);
  }
  TTraceBracket(const TTraceBracket&) = delete;
  TTraceBracket& operator=(const TTraceBracket&) = delete;

  // Writes AMessage with AArgs as the closing line instead of the plain one.
  void Close(std::u16string_view AMessage, std::initializer_list<TTraceArg> AArgs = {}) noexcept {
    FClosed = true;
    if (FSource->Enabled()) FSource->Trace(etInfo, FEventID, AMessage, AArgs);
  }

 private:
  TtsTraceSource* FSource;
  int32_t FEventID;
  std::u16string_view FClosing;
  bool FClosed = false;
};

}  // namespace kw::trace

#define KW_TRACE_TO(ASourceName, AEventType, AEventID, AMessage, ...)                                      \
  do {                                                                                                     \
    static ::kw::trace::TtsTraceSource* const kwCallSiteSource = ::kw::trace::CallSiteSource(ASourceName); \
    if (kwCallSiteSource->Enabled() && kwCallSiteSource->Takes(AEventType, AEventID))                      \
      kwCallSiteSource->Trace(AEventType, AEventID, AMessage, {__VA_ARGS__});                              \
  } while (false)

#define KW_TRACE(AEventType, AEventID, AMessage, ...) \
  KW_TRACE_TO(::kw::trace::ProgramSourceName, AEventType, AEventID, AMessage __VA_OPT__(, ) __VA_ARGS__)

// Declares AVariable, a bracket of the operation AName (a string literal) on the program's source.
#define KW_TRACE_BRACKET(AVariable, AEventID, AName)                           \
  static ::kw::trace::TtsTraceSource* const kwBracketSource##AVariable =       \
      ::kw::trace::CallSiteSource(::kw::trace::ProgramSourceName);             \
  ::kw::trace::TTraceBracket AVariable(kwBracketSource##AVariable, AEventID,   \
                                       ::kw::trace::LiteralText(AName u" >>"), \
                                       ::kw::trace::LiteralText(AName u" <<"))
