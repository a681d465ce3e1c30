#pragma once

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
// on a disabled source no argument is built and nothing else runs. Arguments follow the
// message and are evaluated only when the source is enabled.
namespace kw::trace {

// The source every part of the program traces to.
inline constexpr std::u16string_view ProgramSourceName = u"KEYWARD_LOG";

// The source a call site keeps; null once the trace system is gone at program end.
TtsTraceSource* CallSiteSource(std::u16string_view AName) noexcept;

// Writes "AName >>" when made and "AName <<" when its scope ends, on every path, unless
// Close wrote the closing line first. Both lines are etInfo events of AEventID.
class TTraceBracket {
 public:
  TTraceBracket(TtsTraceSource* ASource, int32_t AEventID, std::u16string_view AOpening,
                std::u16string_view AClosing) noexcept;
  ~TTraceBracket();
  TTraceBracket(const TTraceBracket&) = delete;
  TTraceBracket& operator=(const TTraceBracket&) = delete;

  // Writes AMessage with AArgs as the closing line instead of the plain one.
  void Close(std::u16string_view AMessage, std::initializer_list<TTraceArg> AArgs = {}) noexcept;

 private:
  TtsTraceSource* FSource;
  int32_t FEventID;
  std::u16string_view FClosing;
  bool FClosed = false;
};

}  // namespace kw::trace

#define KW_TRACE_TO(ASourceName, AEventType, AEventID, AMessage, ...)                                       \
  do {                                                                                                     \
    static ::kw::trace::TtsTraceSource* const kwCallSiteSource = ::kw::trace::CallSiteSource(ASourceName); \
    if (kwCallSiteSource && kwCallSiteSource->Enabled())                                                   \
      kwCallSiteSource->Trace(AEventType, AEventID, AMessage, {__VA_ARGS__});                              \
  } while (false)

#define KW_TRACE(AEventType, AEventID, AMessage, ...) \
  KW_TRACE_TO(::kw::trace::ProgramSourceName, AEventType, AEventID, AMessage __VA_OPT__(, ) __VA_ARGS__)

// Declares AVariable, a bracket of the operation AName (a string literal) on the program's source.
#define KW_TRACE_BRACKET(AVariable, AEventID, AName)                                                   \
  static ::kw::trace::TtsTraceSource* const kwBracketSource##AVariable =                               \
      ::kw::trace::CallSiteSource(::kw::trace::ProgramSourceName);                                     \
  ::kw::trace::TTraceBracket AVariable(kwBracketSource##AVariable, AEventID, AName u" >>", AName u" <<")
