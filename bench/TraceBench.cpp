// The three costs of a trace call at a call site of the program, beside the same three of
// spdlog when it is installed: on a disabled source (spdlog: level off), refused by every
// listener (ours: the log's Metro filter, spdlog: a sink whose level filters the message
// out) and written to the log file. A written line is measured twice on each side: flushed
// to disk, as our log is (spdlog: a basic file sink flushed on each line and synced), and
// without the flush's system call, which shows what making and writing the line costs
// (ours: the same listener with the sync left out; spdlog: flushed on each line, unsynced).
// The ratios close the output.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "UnsyncedLog.h"
#include "trace/TileAgentLog.h"
#include "trace/TraceCall.h"
#include "trace/TraceSystem.h"

#ifdef KW_BENCH_SPDLOG
#include <fcntl.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>
#endif

namespace kw::trace {
namespace {

namespace fs = std::filesystem;

const std::u16string Link = u"https://login.example.com/signin";
const std::string NarrowLink = "https://login.example.com/signin";

fs::path BenchFolder() { return fs::temp_directory_path() / "kw-trace-bench"; }

using bench::TUnsyncedLog;

enum class TLogKind { Synced, Unsynced };

// The program's set-up on the process-wide system: the configuration with the logs folder,
// and the log behind the Metro filter. ASourceEnabled switches the program's source.
class TProgramLog {
 public:
  explicit TProgramLog(bool ASourceEnabled, TLogKind AKind = TLogKind::Synced) {
    fs::remove_all(BenchFolder());
    FConfiguration = TtsCustomConfiguration::Create<TConfiguration>();
    FConfiguration->SetLogsPath(BenchFolder().u16string());
    FConfiguration->GetItem(itTraceSource, ProgramSourceName).SetEnabled(ASourceEnabled);
    TraceSystem().SetConfiguration(FConfiguration.get());
    if (AKind == TLogKind::Synced) {
      FLog.emplace();
    } else {
      FUnsyncedLog.emplace();
    }
  }
  ~TProgramLog() {
    FLog.reset();
    FUnsyncedLog.reset();
    TraceSystem().SetConfiguration(nullptr);
    TraceSystem().TraceSource(ProgramSourceName);  // enabled again without a configuration
    fs::remove_all(BenchFolder());
  }

 private:
  class TConfiguration : public TtsCustomConfiguration {
   protected:
    void Load() override {}
  };
  std::unique_ptr<TConfiguration> FConfiguration;
  std::optional<TTileAgentLog> FLog;
  std::optional<TUnsyncedLog> FUnsyncedLog;
};

void BM_DisabledCall(benchmark::State& state) {
  TProgramLog log(false);
  int id = 0;
  for (auto _ : state) KW_TRACE(etInfo, 911, u"FormID: %1, Link: [%2]", ++id, Link);
  benchmark::DoNotOptimize(id);
}
BENCHMARK(BM_DisabledCall)->Name("Ours/DisabledCall");

void BM_RefusedCall(benchmark::State& state) {
  TProgramLog log(true);
  int id = 0;
  for (auto _ : state) KW_TRACE(etInfo, 10010, u"Send: %p, Result: %p", u"TkwmFill", ++id);
}
BENCHMARK(BM_RefusedCall)->Name("Ours/RefusedCall");

// Made and written without the flush to disk: compare with spdlog's unsynced line.
void BM_WrittenLine(benchmark::State& state) {
  TProgramLog log(true, TLogKind::Unsynced);
  int id = 0;
  for (auto _ : state) KW_TRACE(etInfo, 911, u"FormID: %1, Link: [%2]", ++id, Link);
}
BENCHMARK(BM_WrittenLine)->Name("Ours/WrittenLine")->Unit(benchmark::kMicrosecond);

// As the program writes it: flushed to disk.
void BM_WrittenLineSynced(benchmark::State& state) {
  TProgramLog log(true);
  int id = 0;
  for (auto _ : state) KW_TRACE(etInfo, 911, u"FormID: %1, Link: [%2]", ++id, Link);
}
BENCHMARK(BM_WrittenLineSynced)->Name("Ours/WrittenLineSynced")->Unit(benchmark::kMicrosecond);

#ifdef KW_BENCH_SPDLOG
// A logger with one file sink in the bench folder, made afresh.
std::shared_ptr<spdlog::logger> SpdlogFileLogger() {
  fs::remove_all(BenchFolder());
  auto sink =
      std::make_shared<spdlog::sinks::basic_file_sink_mt>((BenchFolder() / "spdlog.log").string(), true);
  return std::make_shared<spdlog::logger>("bench", sink);
}

void BM_SpdlogDisabledCall(benchmark::State& state) {
  auto logger = SpdlogFileLogger();
  logger->set_level(spdlog::level::off);
  int id = 0;
  for (auto _ : state) logger->info("FormID: {}, Link: [{}]", ++id, NarrowLink);
  benchmark::DoNotOptimize(id);
}
BENCHMARK(BM_SpdlogDisabledCall)->Name("Spdlog/DisabledCall");

void BM_SpdlogRefusedCall(benchmark::State& state) {
  auto logger = SpdlogFileLogger();
  logger->set_level(spdlog::level::trace);
  logger->sinks().front()->set_level(spdlog::level::err);
  int id = 0;
  for (auto _ : state) logger->info("Send: {}, Result: {}", "TkwmFill", ++id);
}
BENCHMARK(BM_SpdlogRefusedCall)->Name("Spdlog/RefusedCall");

void BM_SpdlogWrittenLine(benchmark::State& state) {
  auto logger = SpdlogFileLogger();
  logger->flush_on(spdlog::level::info);
  int id = 0;
  for (auto _ : state) logger->info("FormID: {}, Link: [{}]", ++id, NarrowLink);
}
BENCHMARK(BM_SpdlogWrittenLine)->Name("Spdlog/WrittenLine")->Unit(benchmark::kMicrosecond);

// Flushed to disk too, as our log is: a sync through a descriptor of the same file.
void BM_SpdlogWrittenLineSynced(benchmark::State& state) {
  auto logger = SpdlogFileLogger();
  logger->flush_on(spdlog::level::info);
  const int file = ::open((BenchFolder() / "spdlog.log").c_str(), O_RDONLY);
  int id = 0;
  for (auto _ : state) {
    logger->info("FormID: {}, Link: [{}]", ++id, NarrowLink);
    ::fsync(file);
  }
  ::close(file);
}
BENCHMARK(BM_SpdlogWrittenLineSynced)->Name("Spdlog/WrittenLineSynced")->Unit(benchmark::kMicrosecond);
#endif

// The console's report, then each of our costs against spdlog's of the same name (the
// median when repeated): WrittenLine without the sync on both sides, WrittenLineSynced with.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& AReports) override {
    ConsoleReporter::ReportRuns(AReports);
    for (const Run& run : AReports) {
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (run.error_occurred || !(single || run.aggregate_name == "median")) continue;
      FNanoseconds[run.run_name.function_name] = run.GetAdjustedRealTime() *
                                                 benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                                 benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    bool header = false;
    for (const auto& [name, ours] : FNanoseconds) {
      if (!name.starts_with("Ours/")) continue;
      const std::string what = name.substr(5);
      const auto found = FNanoseconds.find("Spdlog/" + what);
      if (found == FNanoseconds.end()) continue;
      if (!header)
        std::printf("\n%-28s %14s %14s %10s\n", "ours : spdlog", "ours (ns)", "spdlog (ns)", "ratio");
      header = true;
      std::printf("%-28s %14.1f %14.1f %10.2f\n", what.c_str(), ours, found->second, ours / found->second);
    }
  }

 private:
  std::map<std::string, double> FNanoseconds;
};

}  // namespace
}  // namespace kw::trace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  kw::trace::TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
