// What a focus change costs on a page of 100, 1,000 and 10,000 elements whose sign-in form
// lies ten levels deep: counted calls to the other process (the figure that matters on the
// platform, where each costs a round trip) and the time on the scripted desktop. Both ways of
// reading: the cached path the agent takes, and the live path of one call per read.
#include <benchmark/benchmark.h>

#include <string>

#include "metro/CachedReader.h"
#include "metro/FocusPass.h"
#include "metro/sim/SimScenario.h"
#include "trace/TraceSystem.h"

namespace kw::metro {
namespace {

constexpr int FormDepth = 10;
// Window, content pane, feed, the nest and the form's pane with its four elements.
constexpr int FixedElements = 3 + FormDepth + 5;

// A page of about AElements elements: a feed of stories of ten elements each, then the form.
std::string Page(int AElements) {
  const int stories = (AElements - FixedElements) / 10;
  return R"({"processes": [{"id": 1, "image": "C:\\Program Files\\WindowsApps\\Northwind.News\\News.exe"}],
    "desktop": {"children": [{"id": "window", "type": "Window", "name": "News", "processId": 1,
      "className": "Windows.UI.Core.CoreWindow", "window": {"topmost": true, "canMaximize": false, "canMinimize": false},
      "children": [{"type": "Pane", "children": [
        {"type": "List", "children": [{"repeat": )" +
         std::to_string(stories) + R"(, "element": {"type": "ListItem", "children": [
          {"repeat": 9, "element": {"type": "Text", "name": "Paragraph"}}]}}]},
        {"nest": )" +
         std::to_string(FormDepth) + R"(, "element": {"type": "Group"}, "children": [
          {"type": "Pane", "name": "Sign in", "children": [
            {"id": "login", "type": "Edit", "name": "Reader", "rect": [500, 300, 860, 330], "value": ""},
            {"id": "password", "type": "Edit", "name": "Password", "password": true, "rect": [500, 350, 860, 380], "value": ""},
            {"type": "Text", "name": "Forgot your password?"},
            {"id": "submit", "type": "Button", "name": "Sign in"}]}]}]}]}]}})";
}

class TSilence : public trace::TtsCustomConfiguration {
 protected:
  void Load() override { GetItem(trace::itTraceSource, u"KEYWARD_LOG").SetEnabled(false); }
};

// The agent's session on a page: what one focus change reads, with the event's element.
class TSession {
 public:
  TSession(int AElements, bool ACached)
      : FDesktop(LoadScenario(Page(AElements), 1)),
        FAutomation(FDesktop->CreateAutomation()),
        FList(FAutomation),
        FCached(ACached) {}

  test::TFocusPass Focus(const char* AKey) {
    const TElement sender =
        FDesktop->Element(*FAutomation, AKey, FCached ? EventCacheRequest() : TCacheRequest());
    if (!FCached) {
      TLiveReader reader(*FAutomation);
      return test::RunFocusPass(reader, FAnalyzator, FList, FAutomation, sender);
    }
    TCachedReader reader(*FAutomation, &FCache);
    reader.Adopt(sender, EventCacheRequest());
    return test::RunFocusPass(reader, FAnalyzator, FList, FAutomation, sender);
  }
  uint64_t Calls() { return FAutomation->Calls().Total(); }
  // The backend's own count of what reached another process (on the scripted desktop, each
  // call of the seam).
  uint64_t PlatformCalls() { return FAutomation->PlatformCalls(); }
  size_t Elements() {
    auto found = FDesktop->Element(*FAutomation, "window")->FindAll(TTreeScope::Subtree, TCondition::True());
    return found ? found->size() : 0;
  }

 private:
  std::unique_ptr<TSimDesktop> FDesktop;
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

// Args: elements, cached (1) or live (0), tracing on (1) or off (0).
void BM_FirstDetection(benchmark::State& AState) {
  const int elements = static_cast<int>(AState.range(0));
  const bool cached = AState.range(1) != 0;
  TTraceSwitch tracing(AState.range(2) != 0);
  AState.counters["elements"] = static_cast<double>(TSession(elements, cached).Elements());
  uint64_t calls = 0;
  uint64_t platformCalls = 0;
  size_t found = 0;
  for (auto _ : AState) {
    AState.PauseTiming();
    TSession session(elements, cached);
    const uint64_t before = session.Calls();
    const uint64_t platformBefore = session.PlatformCalls();
    AState.ResumeTiming();
    const auto pass = session.Focus("password");
    AState.PauseTiming();
    calls += session.Calls() - before;
    platformCalls += session.PlatformCalls() - platformBefore;
    found += pass.IsNew ? 1 : 0;
    AState.ResumeTiming();
  }
  AState.counters["calls"] =
      benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
  AState.counters["platform_calls"] =
      benchmark::Counter(static_cast<double>(platformCalls), benchmark::Counter::kAvgIterations);
  if (found != static_cast<size_t>(AState.iterations())) AState.SkipWithError("the form was not found");
}

// A focus move from the login box onto the password box of the known form and back.
void BM_FocusMoveInKnownForm(benchmark::State& AState) {
  const int elements = static_cast<int>(AState.range(0));
  const bool cached = AState.range(1) != 0;
  TTraceSwitch tracing(AState.range(2) != 0);
  TSession session(elements, cached);
  session.Focus("login");
  uint64_t calls = 0;
  uint64_t platformCalls = 0;
  bool onPassword = false;
  for (auto _ : AState) {
    const uint64_t before = session.Calls();
    const uint64_t platformBefore = session.PlatformCalls();
    const auto pass = session.Focus(onPassword ? "login" : "password");
    calls += session.Calls() - before;
    platformCalls += session.PlatformCalls() - platformBefore;
    onPassword = !onPassword;
    if (pass.IsNew || !pass.Form) AState.SkipWithError("the known form was not found");
  }
  AState.counters["calls"] =
      benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
  AState.counters["platform_calls"] =
      benchmark::Counter(static_cast<double>(platformCalls), benchmark::Counter::kAvgIterations);
}

void PageSizes(benchmark::internal::Benchmark* ABenchmark) {
  for (int tracing : {1, 0}) {
    for (int cached : {1, 0}) {
      for (int elements : {100, 1000, 10000}) ABenchmark->Args({elements, cached, tracing});
    }
  }
  ABenchmark->ArgNames({"elements", "cached", "trace"})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_FirstDetection)->Apply(PageSizes);
BENCHMARK(BM_FocusMoveInKnownForm)->Apply(PageSizes);

}  // namespace
}  // namespace kw::metro
BENCHMARK_MAIN();
