#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "trace/MainProcessConfiguration.h"
#include "transport/CatalogMessage.h"
#include "transport/TransportProperties.h"

// The request with which the agent asks the main process for its trace configuration, and
// the answer in the same message. It lives with the transport, not with the trace system it
// configures, because it is a message: the trace system sits below the transport.
namespace kw::transport {

// One trace source or listener, named after it, and whether it is enabled.
class TcfgItem final : public TtsProperties {
 public:
  static constexpr std::u16string_view ClassName = u"TcfgItem";
  explicit TcfgItem(std::u16string_view AName);
  std::u16string_view GetClassName() const override { return ClassName; }

  bool Enabled() const { return FEnabled->Value(); }
  void SetEnabled(bool AValue) { FEnabled->SetValue(AValue); }

 private:
  TtsBooleanProperty* FEnabled;
};

// A group of TcfgItem members. A received block may put members of other classes in; they
// are no items.
class TcfgItems final : public TtsProperties {
 public:
  static constexpr std::u16string_view ClassName = u"TcfgItems";
  using TtsProperties::TtsProperties;
  std::u16string_view GetClassName() const override { return ClassName; }

  // The member at that position when it is a TcfgItem; null otherwise.
  TcfgItem* GetConfigurationItems(int32_t AIndex) const;
  // For the answering side: the item of that name, appended when there is none, set to
  // AEnabled and marked to travel even when it is disabled (an unchanged item would be left
  // out of the answer). Raises when a member of that name is no item.
  TcfgItem& AddItem(std::u16string_view AName, bool AEnabled);
};

// Sent to the main process and waited for, up to 13 seconds; the request's groups are empty.
class TkwmTraceConfiguration final : public TkwmCustomMessage {
 public:
  static constexpr std::u16string_view ClassName = u"TkwmTraceConfiguration";
  TkwmTraceConfiguration();
  std::u16string_view GetClassName() const override { return ClassName; }

  TcfgItems& TraceSources() const { return *FTraceSources; }
  TcfgItems& Listeners() const { return *FListeners; }
  const std::u16string& LogsPath() const { return FLogsPath->Value(); }
  void SetLogsPath(std::u16string_view AValue) { FLogsPath->SetValue(AValue); }

 private:
  TcfgItems* FTraceSources;
  TcfgItems* FListeners;
  TtsStringProperty* FLogsPath;
};

// Registers TkwmTraceConfiguration with the message class registry and TcfgItem and
// TcfgItems with the property class registry, as the program's start-up does, so that an
// answer is rebuilt into objects of these classes. Registering again changes nothing.
void RegisterTraceConfigurationClasses();

// What an answer configures, its items in order; members of its groups that are not
// TcfgItem are passed over.
trace::TtsConfigurationAnswer ReadConfigurationAnswer(const TkwmTraceConfiguration& AAnswer);

// Start-up, once, before the log file listener exists: registers the classes above, asks
// the main process through ADispatcher (the dispatcher to the main process) and makes the
// configuration of its answer, to be attached to the trace system by the caller, who owns
// it. Never raises: a
// dispatch that fails (no main process, no answer in time) or whose answer does not read
// leaves the configuration without items and without a logs folder.
std::unique_ptr<trace::TtsTraceConfiguration> LoadTraceConfiguration(TtsCustomDispatcher& ADispatcher);

}  // namespace kw::transport
