#include "trace/MainProcessConfiguration.h"

namespace kw::trace {

void TtsTraceConfiguration::Load() {
  if (!FAnswer) return;
  for (const auto& item : FAnswer->TraceSources) GetItem(itTraceSource, item.Name).SetEnabled(item.Enabled);
  for (const auto& item : FAnswer->Listeners) GetItem(itListener, item.Name).SetEnabled(item.Enabled);
  // The setter makes an empty folder a lone delimiter, which is the root of the drive.
  if (!FAnswer->LogsPath.empty()) SetLogsPath(FAnswer->LogsPath);
  FAnswer.reset();
}

}  // namespace kw::trace
