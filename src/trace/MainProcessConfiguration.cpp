#include "trace/MainProcessConfiguration.h"

#include <string_view>

namespace kw::trace {

namespace {

// A text of delimiters alone names no folder but the root of a drive, which is never the
// place for a log: most likely an empty folder joined with a delimiter.
bool NamesFolder(std::u16string_view APath) {
  return APath.find_first_not_of(u"\\/") != std::u16string_view::npos;
}

}  // namespace

void TtsTraceConfiguration::Load() {
  if (!FAnswer) return;
  for (const auto& item : FAnswer->TraceSources) GetItem(itTraceSource, item.Name).SetEnabled(item.Enabled);
  for (const auto& item : FAnswer->Listeners) GetItem(itListener, item.Name).SetEnabled(item.Enabled);
  if (NamesFolder(FAnswer->LogsPath)) SetLogsPath(FAnswer->LogsPath);
  FAnswer.reset();
}

}  // namespace kw::trace
