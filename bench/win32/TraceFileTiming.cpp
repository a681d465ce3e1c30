// Times the trace call under Wine, where Google Benchmark is not built, as the program makes
// it: at a call site on the process-wide system, with the log behind the Metro filter. A
// call on the disabled source, one the filter refuses, one written and flushed to the log
// file, and one written without the flush.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "UnsyncedLog.h"
#include "trace/TileAgentLog.h"
#include "trace/TraceCall.h"
#include "trace/TraceSystem.h"

namespace {

using namespace kw::trace;
using Clock = std::chrono::steady_clock;

class TConfiguration : public TtsCustomConfiguration {
 protected:
  void Load() override {}
};

// Runs ACall ACount times and prints the time per call.
template <class TCall>
void Time(const char* AName, int ACount, TCall&& ACall) {
  const auto start = Clock::now();
  for (int i = 0; i < ACount; ++i) ACall(i);
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / ACount;
  if (ns < 10000) {
    std::printf("%-36s %12.2f ns per call (%d calls)\n", AName, ns, ACount);
  } else {
    std::printf("%-36s %12.2f us per call (%d calls)\n", AName, ns / 1000, ACount);
  }
}

}  // namespace

int main() {
  const auto folder = std::filesystem::temp_directory_path() / "kw-trace-timing";
  std::filesystem::remove_all(folder);
  {
    auto configuration = TtsCustomConfiguration::Create<TConfiguration>();
    configuration->SetLogsPath(folder.u16string());
    TraceSystem().SetConfiguration(configuration.get());
    std::optional<TTileAgentLog> log;
    log.emplace();
    const std::u16string link = u"https://login.example.com/signin";

    TtsConfigurationItem& source = configuration->GetItem(itTraceSource, ProgramSourceName);
    source.SetEnabled(false);
    Time("disabled source (911)", 200000000,
         [&](int AID) { KW_TRACE(etInfo, 911, u"FormID: %1, Link: [%2]", AID, link); });
    source.SetEnabled(true);
    Time("refused by the Metro filter (10010)", 2000000,
         [&](int AID) { KW_TRACE(etInfo, 10010, u"Send: %p, Result: %p", u"TkwmFill", AID); });
    Time("written and flushed (911)", 2000,
         [&](int AID) { KW_TRACE(etInfo, 911, u"FormID: %1, Link: [%2]", AID, link); });
    log.reset();

    std::optional<bench::TUnsyncedLog> unsynced;
    unsynced.emplace();
    Time("written, not flushed (911)", 20000,
         [&](int AID) { KW_TRACE(etInfo, 911, u"FormID: %1, Link: [%2]", AID, link); });
    unsynced.reset();
    TraceSystem().SetConfiguration(nullptr);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
