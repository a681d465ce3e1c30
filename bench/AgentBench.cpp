// The time from a focus change, raised on the scripted desktop's thread, to its report
// arriving at the main process: the agent's queue, its wake-up, the hub's handling of a known
// form and the dispatch, all through the running agent thread. The hub handles events as they
// come rather than at its once-a-second pass, so this is the agent's whole share of the
// latency between the user's tap and the main process's answer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "metro/AgentTestSupport.h"
#include "metro/TileAgent.h"
#include "metro/sim/SimScenario.h"
#include "trace/TraceSystem.h"

namespace kw::metro {
namespace {

class TSilence : public trace::TtsCustomConfiguration {
 protected:
  void Load() override { GetItem(trace::itTraceSource, u"KEYWARD_LOG").SetEnabled(false); }
};

class TDesktopBackend final : public TAutomationBackend {
 public:
  explicit TDesktopBackend(TSimDesktop& ADesktop) : FDesktop(ADesktop) {}
  std::shared_ptr<TAutomation> CreateAutomationSession() override { return FDesktop.CreateAutomation(); }

 private:
  TSimDesktop& FDesktop;
};

// Each iteration moves the focus out of the known form and back onto its password box: two
// focus changes, two reports (lost focus, then password selected).
void BM_FocusChangeToReport(benchmark::State& AState) {
  const auto silence = trace::TtsCustomConfiguration::Create<TSilence>();
  trace::TraceSystem().SetConfiguration(silence.get());
  auto desktop = LoadScenarioFile(KW_METRO_SCENARIOS "/two-sign-ins.json", 1);
  test::TPeers peers;
  std::mutex lock;
  std::condition_variable passed;
  int passes = 0;
  TTileAgent::TSettings settings;
  settings.Backend = std::make_unique<TDesktopBackend>(*desktop);
  settings.MainProcess = &peers.MainProcessDispatcher();
  settings.OwnProcess = &peers.OwnProcessDispatcher();
  settings.Commands = peers.Commands();
  settings.OwnProcessId = 900;
  settings.OnPass = [&] {
    std::lock_guard guard(lock);
    ++passes;
    passed.notify_all();
  };
  TTileAgent agent(std::move(settings));
  agent.Poll();
  {
    std::unique_lock guard(lock);
    passed.wait(guard, [&] { return passes > 0; });
  }
  desktop->Focus("mail-password");
  size_t reports = 2;
  if (!peers.WaitForReports(reports)) AState.SkipWithError("no detection");
  for (auto _ : AState) {
    desktop->Focus("search");
    peers.WaitForReports(++reports);
    desktop->Focus("mail-password");
    peers.WaitForReports(++reports);
  }
  AState.SetItemsProcessed(2 * AState.iterations());
  agent.Stop();
  trace::TraceSystem().SetConfiguration(nullptr);
}
BENCHMARK(BM_FocusChangeToReport)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kw::metro

BENCHMARK_MAIN();
