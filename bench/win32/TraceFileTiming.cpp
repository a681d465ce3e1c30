// Times the log file listener under Wine, where Google Benchmark is not built: a trace
// refused by the Metro filter, and one written and flushed to the file.
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "trace/MetroTraceFilter.h"
#include "trace/TraceSystem.h"

int main() {
  using namespace kw::trace;
  using Clock = std::chrono::steady_clock;
  const auto folder = std::filesystem::temp_directory_path() / "kw-trace-timing";
  std::filesystem::remove_all(folder);
  {
    TTraceSystem system;
    TtsMetroTraceFilter filter;
    TtsFileListener listener(u"TAFileListener", 0, (folder / "taLog.log").u16string());
    listener.SetTraceFilter(&filter);
    system.AddListener(&listener, true);
    TtsTraceSource& source = system.TraceSource(u"KEYWARD_LOG");

    const auto time = [&](const char* AName, int ACount, int32_t AEventID) {
      const auto start = Clock::now();
      for (int i = 0; i < ACount; ++i)
        source.Trace(etInfo, AEventID, u"FormID: %1, Link: [%2]", {i, u"https://a.example"});
      const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / ACount;
      std::printf("%-36s %10.2f us per call (%d calls)\n", AName, us, ACount);
    };
    time("refused by the Metro filter (10010)", 100000, 10010);
    time("written and flushed (911)", 2000, 911);
    system.RemoveListener(&listener);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
