#include "transport/win32/TransportStartup.h"

#include <exception>

#include "trace/TraceSystem.h"
#include "transport/TraceConfigurationMessage.h"
#include "transport/win32/KeywardDispatcher.h"
#include "transport/win32/TransportSystemID.h"
#include "transport/win32/WindowMessages.h"
#include "transport/win32/WindowTransport.h"

namespace kw::transport {

void InitializeWindowTransport() {
  WindowMessages();
  SetTransportSystemID(KeywardTransportSystemID);
  MappingCloneManager();
}

TMainProcessTraceConfiguration::TMainProcessTraceConfiguration()
    : FConfiguration(LoadTraceConfiguration(KeywardDispatcher())) {
  trace::TraceSystem().SetConfiguration(FConfiguration.get());
}

TMainProcessTraceConfiguration::~TMainProcessTraceConfiguration() {
  try {
    trace::TTraceSystem& system = trace::TraceSystem();
    if (system.Configuration() == FConfiguration.get()) system.SetConfiguration(nullptr);
  } catch (const std::exception&) {
    // The trace system has gone already, and with it every use of the configuration.
  }
}

}  // namespace kw::transport
