#include "trace/TraceCall.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/CapturingTraceListener.h"
#include "trace/MetroTraceFilter.h"
#include "trace/TraceSystem.h"

namespace kw::trace {
namespace {

using kw::test::TCapturingTraceListener;

std::vector<std::u16string> Lines(TCapturingTraceListener& AListener) {
  std::vector<std::u16string> lines;
  for (const auto& trace : AListener.Traces()) {
    std::u16string line = trace.Message;
    for (const auto& arg : trace.Args) line += u" | " + arg;
    lines.push_back(line);
  }
  return lines;
}

int CountedArgument(int& ACalls) { return ++ACalls; }

TEST(TraceCall, ArgumentsAreEvaluatedOnlyWhileTheSourceIsEnabled) {
  TCapturingTraceListener capture(u"TraceCallArguments");
  TtsTraceSource& source = TraceSource(ProgramSourceName);
  int calls = 0;
  KW_TRACE(etInfo, 911, u"value %1", CountedArgument(calls));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Lines(capture), (std::vector<std::u16string>{u"value %1 | 0=TkwIntegerProperty:1"}));

  TTraceSystem& system = TraceSystem();
  class TOff : public TtsCustomConfiguration {
   protected:
    void Load() override { GetItem(itTraceSource, ProgramSourceName).SetEnabled(false); }
  };
  auto off = TtsCustomConfiguration::Create<TOff>();
  system.SetConfiguration(off.get());
  ASSERT_FALSE(source.Enabled());
  KW_TRACE(etInfo, 911, u"value %1", CountedArgument(calls));
  system.SetConfiguration(nullptr);
  system.TraceSource(ProgramSourceName);  // enabled again without a configuration
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Lines(capture).size(), 1u);
}

TEST(TraceCall, ArgumentsAreNotEvaluatedForAnEventEveryListenerRefuses) {
  TCapturingTraceListener capture(u"TraceCallRefused");
  TtsMetroTraceFilter filter;
  capture.SetTraceFilter(&filter);
  int calls = 0;
  KW_TRACE(etInfo, 10010, u"value %1", CountedArgument(calls));
  EXPECT_EQ(calls, 0);
  KW_TRACE(etInfo, TtsMetroTraceFilter::MetroEventID, u"value %1", CountedArgument(calls));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Lines(capture), (std::vector<std::u16string>{u"value %1 | 0=TkwIntegerProperty:1"}));
}

TEST(TraceCall, ABracketClosesOnEveryPath) {
  TCapturingTraceListener capture(u"TraceCallBracket");
  auto operation = [](bool AThrow, bool AClose) {
    KW_TRACE_BRACKET(bracket, 911, u"ChooseLogin");
    if (AThrow) throw std::runtime_error("fails");
    if (AClose) bracket.Close(u"ChooseLogin << Result: %p", {true});
  };
  operation(false, false);
  EXPECT_THROW(operation(true, false), std::runtime_error);
  operation(false, true);
  EXPECT_EQ(Lines(capture),
            (std::vector<std::u16string>{u"ChooseLogin >>", u"ChooseLogin <<", u"ChooseLogin >>",
                                         u"ChooseLogin <<", u"ChooseLogin >>",
                                         u"ChooseLogin << Result: %p | 0=TkwBooleanProperty:True"}));
}

}  // namespace
}  // namespace kw::trace
