// Call sites of the process-wide trace system once it has gone at program end: a static
// destroyed after it still traces. The sources the call sites keep are off, nothing of the
// call is evaluated and nothing freed is touched (the sanitizers see to that). Its own
// program, because half of it runs after main has returned.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "support/CapturingTraceListener.h"
#include "trace/TraceCall.h"
#include "trace/TraceSystem.h"
#include "util/Exceptions.h"

namespace kw::trace {
namespace {

int Evaluations = 0;
int Evaluated() { return ++Evaluations; }

// Reached while the program runs and again at its end.
void TraceEarly() { KW_TRACE(etInfo, 911, u"early %1", Evaluated()); }
void BracketEarly() { KW_TRACE_BRACKET(bracket, 911, u"Early"); }
// First reached at program end.
void TraceLate() { KW_TRACE(etInfo, 911, u"late %1", Evaluated()); }
void BracketLate() { KW_TRACE_BRACKET(bracket, 911, u"Late"); }

// Made before the trace system, so destroyed after it. A failure ends the program with exit
// code 1.
class TAtExitCheck {
 public:
  ~TAtExitCheck() {
    if (!Listener) return;
    int failures = 0;
    const auto expect = [&](bool ACondition, const char* AWhat) {
      if (ACondition) return;
      std::fprintf(stderr, "At program end: %s\n", AWhat);
      ++failures;
    };
    const size_t heard = Listener->Traces().size();
    Evaluations = 0;
    TraceEarly();
    BracketEarly();
    TraceLate();
    BracketLate();
    expect(Evaluations == 0, "no argument is evaluated");
    expect(Listener->Traces().size() == heard, "the listener that outlived the system hears nothing");
    expect(!EarlySource->Enabled(), "the source a call site kept is off");
    expect(CallSiteSource(ProgramSourceName) == &TtsTraceSource::Off(),
           "a new call site gets the off source");
    bool raised = false;
    try {
      TraceSystem();
    } catch (const Exception&) {
      raised = true;
    }
    expect(raised, "the trace system is gone");
    Listener.reset();  // unregisters from no system
    if (failures > 0) std::_Exit(1);
  }

  std::optional<test::TCapturingTraceListener> Listener;
  TtsTraceSource* EarlySource = nullptr;
};

TAtExitCheck AtExit;

TEST(TraceAtExit, CallSitesTraceWhileTheProgramRuns) {
  AtExit.Listener.emplace(u"AtExit");
  AtExit.EarlySource = CallSiteSource(ProgramSourceName);
  TraceEarly();
  BracketEarly();
  EXPECT_EQ(Evaluations, 1);
  const auto traces = AtExit.Listener->Traces();
  ASSERT_EQ(traces.size(), 3u);
  EXPECT_EQ(traces[0].Message, u"early %1");
  EXPECT_EQ(traces[2].Message, u"Early <<");
  EXPECT_TRUE(AtExit.EarlySource->Enabled());
}

}  // namespace
}  // namespace kw::trace
