#include "trace/MemoryListener.h"

#include "trace/TraceLineFormat.h"
#include "trace/TraceObject.h"
#include "util/CommandLine.h"
#include "util/ScopeExit.h"

namespace kw::trace {

TtsMemoryListener::TtsMemoryListener(std::u16string_view AName, int64_t AMinSize)
    : TtsCustomTraceListener(AName), FBankManager(AMinSize) {}

TtsMemoryListener::~TtsMemoryListener() { Unregister(); }

void TtsMemoryListener::DoTrace(TTraceObject& ATraceObject) {
  // The command line is read once per line: the switch and its value from the same text.
  const std::u16string commandLine = ProcessCommandLine();
  if (CmdLineSwitchPresent(commandLine, u"debugfilter") &&
      !FDebugFilter.Matches(CmdLineSwitchValue(commandLine, u"debugfilter"),
                            FormatTraceObject(ATraceObject))) {
    return;
  }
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
    text += FormatTraceObject(*object);
  }
  return text;
}

}  // namespace kw::trace
