#include "shell/win32/ProgramModules.h"

#include "metro_ui/MetroLocalNotification.h"
#include "metro_ui/MetroMessages.h"
#include "metro_ui/MetroStyler.h"
#include "metro_ui/win32/WindowDialogs.h"
#include "security/CpxProvider.h"
#include "shell/win32/OneInstance.h"
#include "shell/win32/WindowsVersion.h"
#include "trace/TraceSystem.h"
#include "transport/TransportProperties.h"
#include "transport/TransportSystem.h"
#include "transport/win32/WinCatalogDesktop.h"
#include "transport/win32/WindowTransport.h"

namespace kw::shell {

namespace {

// The layer asks the user in this program's own dialogs, on the main thread.
std::unique_ptr<metro_ui::TMetroNotification> CreateMetroNotification() {
  return std::make_unique<metro_ui::TMetroLocalNotification>(
      std::make_unique<metro_ui::TMetroWindowDialogs>());
}

}  // namespace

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
  metro_ui::SetMetroNotificationClass(&CreateMetroNotification);
  FLog = std::make_unique<trace::TTileAgentLog>();
}

TProgramModules::~TProgramModules() {
  FLog.reset();
  metro_ui::FreeMetroNotification();
  metro_ui::MetroStylerClass().Free();
  // The listener returns what is still queued while the transport window is there to do it.
  transport::FreeGlobalProcessWindowListener();
  FTraceConfiguration.reset();
  FExchangeRecords.reset();
}

}  // namespace kw::shell
