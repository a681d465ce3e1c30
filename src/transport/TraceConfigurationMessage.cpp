#include "transport/TraceConfigurationMessage.h"

#include <exception>
#include <optional>

#include "util/Exceptions.h"

namespace kw::transport {

namespace {

std::vector<trace::TtsConfigurationAnswer::TItem> ReadItems(const TcfgItems& AItems) {
  std::vector<trace::TtsConfigurationAnswer::TItem> items;
  for (int32_t i = 0; i < AItems.Count(); ++i) {
    if (const TcfgItem* item = AItems.GetConfigurationItems(i))
      items.push_back({item->Name(), item->Enabled()});
  }
  return items;
}

std::optional<trace::TtsConfigurationAnswer> AskMainProcess(TtsCustomDispatcher& ADispatcher) noexcept {
  try {
    TkwmTraceConfiguration request;
    if (!ADispatcher.Dispatch(&request)) return std::nullopt;
    return ReadConfigurationAnswer(request);
  } catch (const std::exception&) {
    // An answer that does not read is no answer: start-up goes on with the defaults.
    return std::nullopt;
  }
}

}  // namespace

TcfgItem::TcfgItem(std::u16string_view AName) : TtsProperties(AName) {
  FEnabled = AddNew<TtsBooleanProperty>(u"Enabled");
}

TcfgItem* TcfgItems::GetConfigurationItems(int32_t AIndex) const {
  return dynamic_cast<TcfgItem*>(GetPropertyByIndex(AIndex));
}

TcfgItem& TcfgItems::AddItem(std::u16string_view AName, bool AEnabled) {
  TtsProperty* existing = GetProperty(AName);
  TcfgItem* item = existing ? dynamic_cast<TcfgItem*>(existing) : AddNew<TcfgItem>(AName);
  if (!item) throw Exception(u"\"" + std::u16string(AName) + u"\" is no configuration item");
  item->SetEnabled(AEnabled);
  item->SetModified(true);
  return *item;
}

TkwmTraceConfiguration::TkwmTraceConfiguration() {
  FTraceSources = FProperties.AddNew<TcfgItems>(u"TraceSources");
  FListeners = FProperties.AddNew<TcfgItems>(u"Listeners");
  FLogsPath = FProperties.AddNew<TtsStringProperty>(u"LogsPath");
}

void RegisterTraceConfigurationClasses() {
  RegisterMessageClass<TkwmTraceConfiguration>();
  RegisterPropertyClass<TcfgItem>();
  RegisterPropertyClass<TcfgItems>();
}

trace::TtsConfigurationAnswer ReadConfigurationAnswer(const TkwmTraceConfiguration& AAnswer) {
  return {ReadItems(AAnswer.TraceSources()), ReadItems(AAnswer.Listeners()), AAnswer.LogsPath()};
}

std::unique_ptr<trace::TtsTraceConfiguration> LoadTraceConfiguration(TtsCustomDispatcher& ADispatcher) {
  // Without its item class the answer would not read and would pass for no answer.
  RegisterTraceConfigurationClasses();
  return trace::TtsCustomConfiguration::Create<trace::TtsTraceConfiguration>(AskMainProcess(ADispatcher));
}

}  // namespace kw::transport
