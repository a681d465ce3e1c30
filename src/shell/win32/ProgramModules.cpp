#include "shell/win32/ProgramModules.h"

#include "metro_ui/MetroMessages.h"
#include "metro_ui/MetroStyler.h"
#include "security/CpxProvider.h"
#include "shell/win32/OneInstance.h"
#include "shell/win32/WindowsVersion.h"
#include "trace/TraceSystem.h"
#include "transport/TransportProperties.h"
#include "transport/TransportSystem.h"
#include "transport/win32/WinCatalogDesktop.h"
#include "transport/win32/WindowTransport.h"

namespace kw::shell {

TProgramModules::TProgramModules() : FWindowsVersionFlag(ReadWindowsVersionFlag()) {
  transport::PropertyClasses();
  transport::MessageClasses();
  transport::InitializeWindowTransport();
  transport::InitializeSharedCatalog();
  FExchangeRecords = std::make_unique<transport::TExchangeRecords>();
  trace::TraceSystem();
  FTraceConfiguration = std::make_unique<transport::TMainProcessTraceConfiguration>();
  security::RegisterCpxSecurityProvider();
  metro_ui::RegisterMetroMessages();
  metro_ui::RegisterKWMetroStyler();
  OneInstance();
  FLog = std::make_unique<trace::TTileAgentLog>();
}

TProgramModules::~TProgramModules() {
  FLog.reset();
  metro_ui::MetroStylerClass().Free();
  // The listener returns what is still queued while the transport window is there to do it.
  transport::FreeGlobalProcessWindowListener();
  FTraceConfiguration.reset();
  FExchangeRecords.reset();
}

}  // namespace kw::shell
