#pragma once

#include <memory>

#include "trace/MainProcessConfiguration.h"

// The transport's steps of the program's start-up. Module initialisation runs them on the
// main thread, before any other thread exists, in this order:
//
//   transport::InitializeWindowTransport();               // its window messages, the system identifier
//   transport::InitializeSharedCatalog();                 // the catalog's window messages and classes
//   transport::TExchangeRecords records;                  // where the main process's window is
//   transport::TMainProcessTraceConfiguration traceConfiguration;  // asked once, attached
//   security::RegisterCpxSecurityProvider();
//   metro_ui::RegisterMetroMessages();
//   ...                                                   // the single-instance guard, the notification
//   class trace::TTileAgentLog log;                             // in the folder the main process named
//
// The objects go at program end in reverse order: the log, the configuration, the records.
namespace kw::transport {

// Registers the window transport's messages and admits them through the user-interface
// privilege filter, sets the product's transport system identifier and makes the
// transport's process-wide objects (the window object, without its window, and the clone
// manager), so that they outlive everything made after them. Raises EOSError when the
// system refuses a message.
void InitializeWindowTransport();

// The trace configuration the main process answers, asked for once through
// KeywardDispatcher and attached to the trace system for as long as this object lives.
// Made after the exchange records, so that the main process's window is known, and before
// the log file listener, which takes its folder from it. Never raises on the main
// process's account: without an answer in time, or with one that does not read, every
// source and listener stays enabled and the logs folder stays unknown.
class TMainProcessTraceConfiguration {
 public:
  TMainProcessTraceConfiguration();
  // Detaches the configuration before it goes.
  ~TMainProcessTraceConfiguration();
  TMainProcessTraceConfiguration(const TMainProcessTraceConfiguration&) = delete;
  TMainProcessTraceConfiguration& operator=(const TMainProcessTraceConfiguration&) = delete;

  trace::TtsTraceConfiguration& Configuration() const { return *FConfiguration; }

 private:
  std::unique_ptr<trace::TtsTraceConfiguration> FConfiguration;
};

}  // namespace kw::transport
