#include "metro/AgentCommands.h"

#include "trace/MetroTrace.h"
#include "util/BinaryStream.h"
#include "util/Exceptions.h"
#include "util/SecuredMemoryStream.h"
#include "util/TextConversion.h"

namespace kw::metro {

namespace {

// The message as a dispatcher writes it: its class name, then its changed properties. The
// stream wipes the bytes when it goes: a fill holds a password.
class TAgentCommandContext final : public transport::TtsCustomDispatchMessageContext {
 public:
  ThSecuredMemoryStream Payload;
};

}  // namespace

bool TAgentCommands::Receive(TStream& APayload) {
  auto fill = std::make_unique<metro_ui::TkwmFill>();
  try {
    const std::u16string className = ThStream(APayload).ReadWideStringInUTF8();
    if (!SameText(className, metro_ui::TkwmFill::ClassName)) {
      KW_METRO_TRACE(u"Agent commands: %p is no command of the agent, dropped", className);
      return false;
    }
    fill->LoadFromStream(&APayload);
  } catch (...) {
    trace::TraceCurrentException();
    return false;
  }
  std::function<void()> onQueued;
  {
    std::lock_guard guard(FLock);
    if (FFills.size() >= Capacity) {
      KW_METRO_TRACE(u"Agent commands: %p waiting, a fill dropped", static_cast<int64_t>(FFills.size()));
      return false;
    }
    FFills.push_back(std::move(fill));
    onQueued = FOnQueued;
  }
  if (onQueued) onQueued();
  return true;
}

std::vector<std::unique_ptr<metro_ui::TkwmFill>> TAgentCommands::TakeFills() {
  std::lock_guard guard(FLock);
  std::vector<std::unique_ptr<metro_ui::TkwmFill>> fills;
  fills.reserve(FFills.size());
  for (auto& fill : FFills) fills.push_back(std::move(fill));
  FFills.clear();
  return fills;
}

size_t TAgentCommands::Count() {
  std::lock_guard guard(FLock);
  return FFills.size();
}

void TAgentCommands::SetOnQueued(std::function<void()> AEvent) {
  std::lock_guard guard(FLock);
  FOnQueued = std::move(AEvent);
}

TAgentCommandDispatcher::TAgentCommandDispatcher(std::shared_ptr<TAgentCommands> ACommands)
    : FCommands(std::move(ACommands)) {
  if (!FCommands) throw Exception(u"A dispatcher to the agent needs the agent's commands");
}

std::unique_ptr<transport::TtsCustomDispatchMessageContext> TAgentCommandDispatcher::CreateDispatchContext(
    transport::TtsCustomMessage& AMessage) {
  auto context = std::make_unique<TAgentCommandContext>();
  ThStream(context->Payload).WriteWideStringInUTF8(AMessage.GetClassName());
  AMessage.SaveToStream(&context->Payload);
  return context;
}

bool TAgentCommandDispatcher::SendData(transport::TtsCustomMessage& /*AMessage*/,
                                       transport::TtsCustomDispatchMessageContext& /*AContext*/) {
  return false;
}

bool TAgentCommandDispatcher::ProcessSendResult(transport::TtsCustomMessage& /*AMessage*/,
                                                transport::TtsCustomDispatchMessageContext& /*AContext*/) {
  return false;
}

bool TAgentCommandDispatcher::PostData(transport::TtsCustomDispatchMessageContext& AContext) {
  // Made by CreateDispatchContext of this dispatcher, which the base class hands back here.
  auto& context = static_cast<TAgentCommandContext&>(AContext);
  context.Payload.SetPosition(0);
  return FCommands->Receive(context.Payload);
}

}  // namespace kw::metro
