#include "trace/TileAgentLog.h"

#include <string>

#include "trace/TraceSystem.h"

namespace kw::trace {

TTileAgentLog::TTileAgentLog() {
  TTraceSystem& system = TraceSystem();
  // Without a configuration the logs folder is unknown: the file lies in the current folder.
  const std::u16string folder =
      system.Configuration() ? system.Configuration()->LogsPath() : std::u16string();
  FListener = std::make_unique<TtsFileListener>(ListenerName, 0, folder + std::u16string(LogFileName));
  FListener->SetTraceFilter(&FFilter);
  system.AddListener(FListener.get(), true);
}

}  // namespace kw::trace
