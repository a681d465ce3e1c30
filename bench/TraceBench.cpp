// The three costs of a trace call: on a disabled source, refused by the log's Metro filter,
// and accepted, written and flushed to the log file.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "trace/FileListener.h"
#include "trace/MetroTraceFilter.h"
#include "trace/TraceSystem.h"

namespace kw::trace {
namespace {

const std::u16string Link = u"https://login.example.com/signin";

class TSilencingConfiguration : public TtsCustomConfiguration {
 protected:
  void Load() override { GetItem(trace::itTraceSource, u"KEYWARD_LOG").SetEnabled(false); }
};

void BM_TraceOnDisabledSource(benchmark::State& state) {
  trace::TTraceSystem system;
  auto configuration = TtsCustomConfiguration::Create<TSilencingConfiguration>();
  system.SetConfiguration(configuration.get());
  int id = 0;
  for (auto _ : state) {
    system.TraceSource(u"KEYWARD_LOG").Trace(trace::etInfo, 911, u"FormID: %1, Link: [%2]", {++id, Link});
  }
}
BENCHMARK(BM_TraceOnDisabledSource);

// The program's log set-up: a file listener on the tracing thread behind the Metro filter.
class TLogFixture {
 public:
  TLogFixture()
      : FFolder(std::filesystem::temp_directory_path() / "kw-trace-bench"),
        FListener(u"TAFileListener", 0, (FFolder / "taLog.log").u16string()) {
    std::filesystem::remove_all(FFolder);
    FListener.SetTraceFilter(&FFilter);
    FSystem.AddListener(&FListener, true);
  }
  ~TLogFixture() {
    FSystem.RemoveListener(&FListener);
    std::filesystem::remove_all(FFolder);
  }
  TtsTraceSource& Source() { return FSystem.TraceSource(u"KEYWARD_LOG"); }

 private:
  std::filesystem::path FFolder;
  TTraceSystem FSystem;
  TtsMetroTraceFilter FFilter;
  TtsFileListener FListener;
};

void BM_TraceRefusedByMetroFilter(benchmark::State& state) {
  TLogFixture log;
  int id = 0;
  for (auto _ : state) log.Source().Trace(trace::etInfo, 10010, u"Send: %p, Result: %p", {u"TkwmFill", ++id});
}
BENCHMARK(BM_TraceRefusedByMetroFilter);

void BM_TraceWrittenAndFlushed(benchmark::State& state) {
  TLogFixture log;
  int id = 0;
  for (auto _ : state) log.Source().Trace(trace::etInfo, 911, u"FormID: %1, Link: [%2]", {++id, Link});
}
BENCHMARK(BM_TraceWrittenAndFlushed)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kw::trace

BENCHMARK_MAIN();
