#pragma once

#include <memory>

#include "trace/TileAgentLog.h"
#include "transport/win32/ProcessExchangeRecords.h"
#include "transport/win32/TransportStartup.h"

namespace kw::shell {

// What the program makes before its entry runs, on the main thread and in this order: the
// Windows-version flag; the transport's property and message class registries; the window
// transport's messages and the transport system identifier; the shared catalog's window
// messages and classes; the exchange records, so that the main process's window is known;
// the trace configuration, asked of the main process once; the security provider; the
// Metro message classes; the dialogs' styler class; the single-instance guard; the
// notification layer's class; the log file listener, in the folder the main process named.
// At program end the listeners, the notification layer, the dialogs' styler, the transport
// window, the trace configuration and the records go, in
// reverse order.
class TProgramModules {
 public:
  TProgramModules();
  ~TProgramModules();
  TProgramModules(const TProgramModules&) = delete;
  TProgramModules& operator=(const TProgramModules&) = delete;

  // True on Windows 8 (6.2) and later.
  bool WindowsVersionFlag() const { return FWindowsVersionFlag; }

 private:
  bool FWindowsVersionFlag = false;
  std::unique_ptr<transport::TExchangeRecords> FExchangeRecords;
  std::unique_ptr<transport::TMainProcessTraceConfiguration> FTraceConfiguration;
  std::unique_ptr<trace::TTileAgentLog> FLog;
};

}  // namespace kw::shell
