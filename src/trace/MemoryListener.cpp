#include "trace/MemoryListener.h"

#include "trace/TraceObject.h"
#include "util/CommandLine.h"
#include "util/ScopeExit.h"

namespace kw::trace {

TtsMemoryListener::TtsMemoryListener(std::u16string_view AName, int64_t AMinSize)
    : TtsCustomTraceListener(AName), FBankManager(AMinSize) {}

TtsMemoryListener::~TtsMemoryListener() { Unregister(); }

void TtsMemoryListener::ReadDebugSwitch() {
  const uint64_t version = CommandLineVersion();
  if (FDebugSwitchRead && version == FDebugSwitchVersion) return;
  // The switch and its value from the same text.
  const std::u16string commandLine = ProcessCommandLine();
  FDebugSwitchGiven = CmdLineSwitchPresent(commandLine, u"debugfilter");
  FDebugExpression = FDebugSwitchGiven ? CmdLineSwitchValue(commandLine, u"debugfilter") : std::u16string();
  FDebugSwitchVersion = version;
  FDebugSwitchRead = true;
}

bool TtsMemoryListener::DebugFilterGiven() {
  ReadDebugSwitch();
  return FDebugSwitchGiven;
}

bool TtsMemoryListener::DebugFilterKeeps(std::u16string_view ALine) {
  return !DebugFilterGiven() || FDebugFilter.Matches(FDebugExpression, ALine);
}

void TtsMemoryListener::DoTrace(TTraceObject& ATraceObject) {
  // The line is made here only for the filter: the bank keeps the object.
  if (DebugFilterGiven() && !DebugFilterKeeps(FFormatter.Format(ATraceObject))) return;
  FBankManager.WriteInfo(ATraceObject);
}

std::u16string TtsMemoryListener::ExportToText() {
  TLockGuard guard(*this);
  FBankManager.BeginReadInfo();
  // The read ends however the export does: a bank left in reading mode takes no more lines.
  auto endRead = ScopeExit([this] { FBankManager.EndReadInfo(); });
  std::u16string text;
  while (auto object = FBankManager.ReadInfo()) {
    if (!text.empty()) text += u"\r\n";
    text += FFormatter.Format(*object);
  }
  return text;
}

}  // namespace kw::trace
