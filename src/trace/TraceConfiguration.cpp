#include "trace/TraceConfiguration.h"

#include "util/FileLocations.h"
#include "util/TextConversion.h"

namespace kw::trace {

void TtsConfigurationItem::SetEnabled(bool AEnabled) {
  if (AEnabled == FEnabled) return;
  FEnabled = AEnabled;
  if (FConfiguration.FOnItemChanged) FConfiguration.FOnItemChanged(*this);
}

TtsConfigurationItem& TtsCustomConfiguration::GetItem(TtscItemType AItemType, std::u16string_view AName) {
  for (const auto& item : FList) {
    if (item->ItemType() == AItemType && SameText(item->Name(), AName)) return *item;
  }
  FList.push_back(std::make_unique<TtsConfigurationItem>(*this, AItemType, AName));
  return *FList.back();
}

void TtsCustomConfiguration::Initialize() {
  if (!FOnItemChanged) return;
  // By index: a handler may look items up, and GetItem may append.
  for (size_t i = 0; i < FList.size(); ++i) FOnItemChanged(*FList[i]);
}

void TtsCustomConfiguration::SetLogsPath(std::u16string_view APath) {
  FLogsPath = APath;
  if (FLogsPath.empty() || FLogsPath.back() != PathDelimiter) FLogsPath += PathDelimiter;
}

}  // namespace kw::trace
