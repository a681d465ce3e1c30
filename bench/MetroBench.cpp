// What a focus change costs on pages of 100, 1,000 and 10,000 elements whose sign-in form
// lies 1, 5, 10 or 20 containers deep: the calls through the seam (on the platform each is a
// round trip to the other process), the work the application does for them, and the time on
// the scripted desktop. Both ways of reading: the cached path the agent takes, and the live
// path of one call per read.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "metro/CachedReader.h"
#include "metro/DeepPage.h"
#include "metro/FocusPass.h"
#include "metro/sim/SimScenario.h"
#include "trace/TraceSystem.h"

namespace kw::metro {
namespace {

class TSilence : public trace::TtsCustomConfiguration {
 protected:
  void Load() override { GetItem(trace::itTraceSource, u"KEYWARD_LOG").SetEnabled(false); }
};

// One page on the scripted desktop, shared by the sessions that look at it.
class TPage {
 public:
  TPage(int ADepth, int AElements) : FDesktop(LoadScenario(test::DeepPageScenario(ADepth, AElements), 1)) {}
  TSimDesktop& Desktop() { return *FDesktop; }
  size_t Elements() {
    auto session = FDesktop->CreateAutomation();
    auto found = FDesktop->Element(*session, "window")->FindAll(TTreeScope::Subtree, TCondition::True());
    return found ? found->size() : 0;
  }
  // What reached the application. The scripted desktop counts its own work; a backend of the
  // platform would give the calls it made into the other process here.
  uint64_t ApplicationCalls() { return FDesktop->ApplicationCalls(); }

 private:
  std::unique_ptr<TSimDesktop> FDesktop;
};

// The agent's session on a page: what one focus change reads, with the event's element.
class TSession {
 public:
  TSession(TPage& APage, bool ACached)
      : FPage(APage), FAutomation(APage.Desktop().CreateAutomation()), FList(FAutomation), FCached(ACached) {}

  test::TFocusPass Focus(const char* AKey) {
    const TElement sender =
        FPage.Desktop().Element(*FAutomation, AKey, FCached ? EventCacheRequest() : TCacheRequest());
    if (!FCached) {
      TLiveReader reader(*FAutomation);
      return test::RunFocusPass(reader, FAnalyzator, FList, FAutomation, sender);
    }
    TCachedReader reader(*FAutomation, &FCache);
    reader.Adopt(sender, EventCacheRequest());
    return test::RunFocusPass(reader, FAnalyzator, FList, FAutomation, sender);
  }
  uint64_t Calls() { return FAutomation->Calls().Total(); }
  // The backend's own count of the calls that reached another process (on the scripted
  // desktop, each call of the seam), as the platform's backends report theirs.
  uint64_t PlatformCalls() { return FAutomation->PlatformCalls(); }

 private:
  TPage& FPage;
  std::shared_ptr<TAutomation> FAutomation;
  TSessionCache FCache;
  TMetroAnalyzator FAnalyzator;
  TMetroAuthFormList FList;
  bool FCached;
};

struct TTraceSwitch {
  explicit TTraceSwitch(bool AOn) {
    if (!AOn) trace::TraceSystem().SetConfiguration(FSilence.get());
  }
  ~TTraceSwitch() { trace::TraceSystem().SetConfiguration(nullptr); }
  std::unique_ptr<trace::TtsCustomConfiguration> FSilence = trace::TtsCustomConfiguration::Create<TSilence>();
};

// Per iteration: seam calls, the backend's platform calls and the application's work.
void SetCounters(benchmark::State& AState, TPage& APage, uint64_t ACalls, uint64_t APlatformCalls,
                 uint64_t AApplicationCalls) {
  AState.counters["elements"] = static_cast<double>(APage.Elements());
  AState.counters["calls"] =
      benchmark::Counter(static_cast<double>(ACalls), benchmark::Counter::kAvgIterations);
  AState.counters["platform_calls"] =
      benchmark::Counter(static_cast<double>(APlatformCalls), benchmark::Counter::kAvgIterations);
  AState.counters["app_calls"] =
      benchmark::Counter(static_cast<double>(AApplicationCalls), benchmark::Counter::kAvgIterations);
}

// Args: depth, elements, cached (1) or live (0), tracing on (1) or off (0). Each iteration
// is a new session's first look at the page; making the session and letting it go are not
// timed.
void BM_FirstDetection(benchmark::State& AState) {
  TPage page(static_cast<int>(AState.range(0)), static_cast<int>(AState.range(1)));
  const bool cached = AState.range(2) != 0;
  TTraceSwitch tracing(AState.range(3) != 0);
  uint64_t calls = 0;
  uint64_t platformCalls = 0;
  uint64_t applicationCalls = 0;
  size_t found = 0;
  std::unique_ptr<TSession> session;
  for (auto _ : AState) {
    AState.PauseTiming();
    session.reset();
    session = std::make_unique<TSession>(page, cached);
    const uint64_t before = session->Calls();
    const uint64_t platformBefore = session->PlatformCalls();
    const uint64_t applicationBefore = page.ApplicationCalls();
    AState.ResumeTiming();
    const auto pass = session->Focus("password");
    AState.PauseTiming();
    calls += session->Calls() - before;
    platformCalls += session->PlatformCalls() - platformBefore;
    applicationCalls += page.ApplicationCalls() - applicationBefore;
    found += pass.IsNew ? 1 : 0;
    AState.ResumeTiming();
  }
  // The timing has stopped with the loop.
  session.reset();
  SetCounters(AState, page, calls, platformCalls, applicationCalls);
  if (found != static_cast<size_t>(AState.iterations())) AState.SkipWithError("the form was not found");
}

// A focus move from the login box onto the password box of the known form and back.
void BM_FocusMoveInKnownForm(benchmark::State& AState) {
  TPage page(static_cast<int>(AState.range(0)), static_cast<int>(AState.range(1)));
  const bool cached = AState.range(2) != 0;
  TTraceSwitch tracing(AState.range(3) != 0);
  TSession session(page, cached);
  session.Focus("login");
  uint64_t calls = 0;
  uint64_t platformCalls = 0;
  uint64_t applicationCalls = 0;
  bool onPassword = false;
  for (auto _ : AState) {
    const uint64_t before = session.Calls();
    const uint64_t platformBefore = session.PlatformCalls();
    const uint64_t applicationBefore = page.ApplicationCalls();
    const auto pass = session.Focus(onPassword ? "login" : "password");
    calls += session.Calls() - before;
    platformCalls += session.PlatformCalls() - platformBefore;
    applicationCalls += page.ApplicationCalls() - applicationBefore;
    onPassword = !onPassword;
    if (pass.IsNew || !pass.Form) AState.SkipWithError("the known form was not found");
  }
  SetCounters(AState, page, calls, platformCalls, applicationCalls);
}

void Pages(benchmark::internal::Benchmark* ABenchmark) {
  for (int tracing : {0, 1}) {
    for (int cached : {1, 0}) {
      for (int depth : {1, 5, 10, 20}) {
        for (int elements : {100, 1000, 10000}) ABenchmark->Args({depth, elements, cached, tracing});
      }
    }
  }
  ABenchmark->ArgNames({"depth", "elements", "cached", "trace"})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_FirstDetection)->Apply(Pages);
BENCHMARK(BM_FocusMoveInKnownForm)->Apply(Pages);

}  // namespace
}  // namespace kw::metro
BENCHMARK_MAIN();
