#include "transport/MemoryTransport.h"

#include "util/BinaryStream.h"
#include "util/Exceptions.h"
#include "util/TextFormat.h"

namespace kw::transport::test {

std::atomic<int> TTestRequest::Alive{0};

TTestRequest::TTestRequest() {
  Url = FProperties.AddNew<transport::TtsStringProperty>(u"Url");
  Answer = FProperties.AddNew<transport::TtsDWORDProperty>(u"Answer");
  ++Alive;
}

TTestRequest::~TTestRequest() { --Alive; }

void TTestRequest::BeforeDispatch(transport::TtsCustomDispatcher&) {
  if (Log) Log->push_back("BeforeDispatch");
}

void TTestRequest::AfterDispatch(transport::TtsCustomDispatcher&) {
  if (Log) Log->push_back("AfterDispatch");
}

void RegisterTestMessages() {
  transport::RegisterMessageClass<TTestRequest>();
  transport::RegisterMessageClass<TTestDerivedRequest>();
  transport::RegisterMessageClass<TTestNotice>();
}

void TMemoryListener::Receive(TStream& APayload, std::shared_ptr<TMemoryExchange> AExchange) {
  ThStream payload(APayload);
  const std::u16string className = payload.ReadWideStringInUTF8();
  const TtsMessageClasses* classes = MessageClasses();
  const auto* messageClass = classes ? classes->GetClassByName(className) : nullptr;
  if (!messageClass) throw Exception(Format(u"Unknown message class \"%s\" when receiving.", {className}));
  std::unique_ptr<transport::TtsCustomMessage> message = messageClass->Create();
  message->LoadFromStream(&APayload);
  Deliver(std::move(message), std::move(AExchange));
}

void TMemoryListener::Deliver(std::unique_ptr<transport::TtsCustomMessage> AMessage,
                              std::shared_ptr<TMemoryExchange> AExchange) {
  ProcessQueueItem(std::make_unique<TMemoryQueueItem>(std::move(AMessage), std::move(AExchange)));
}

void TMemoryListener::MessageQueued(transport::TtsCustomMessageQueueItem&) { ++Queued; }

void TMemoryListener::ReturnResult(transport::TtsCustomMessageQueueItem& AQueueItem) {
  if (AQueueItem.Message().DispatchMethod() != TtsDispatchMethod::tdmSend) return;
  auto& exchange = *static_cast<TMemoryQueueItem&>(AQueueItem).Exchange;
  ++exchange.Results;
  if (FailReturnResult || exchange.FailResult) throw Exception(u"result lost");
  exchange.Result.Clear();
  AQueueItem.Message().SaveToStream(&exchange.Result);
}

namespace {

class TMemoryContext final : public TtsCustomDispatchMessageContext {
 public:
  explicit TMemoryContext(int& AAlive) : FAlive(AAlive) { ++FAlive; }
  ~TMemoryContext() override { --FAlive; }

  ThSecuredMemoryStream Payload;
  std::shared_ptr<TMemoryExchange> Exchange = std::make_shared<TMemoryExchange>();

 private:
  int& FAlive;
};

}  // namespace

TMemoryDispatcher::~TMemoryDispatcher() = default;

void TMemoryDispatcher::PrepareDispatch(transport::TtsCustomMessage&) { Steps.push_back("PrepareDispatch"); }

std::unique_ptr<transport::TtsCustomDispatchMessageContext> TMemoryDispatcher::CreateDispatchContext(
    transport::TtsCustomMessage& AMessage) {
  Steps.push_back("CreateDispatchContext");
  if (NoContext) return nullptr;
  auto context = std::make_unique<TMemoryContext>(ContextsAlive);
  ThStream(context->Payload).WriteWideStringInUTF8(AMessage.GetClassName());
  AMessage.SaveToStream(&context->Payload);
  return context;
}

bool TMemoryDispatcher::SendData(transport::TtsCustomMessage&, transport::TtsCustomDispatchMessageContext& AContext) {
  Steps.push_back("SendData");
  if (SendDataFails) return false;
  auto& context = static_cast<TMemoryContext&>(AContext);
  context.Payload.SetPosition(0);
  FDestination.Receive(context.Payload, context.Exchange);
  return true;
}

bool TMemoryDispatcher::ProcessSendResult(transport::TtsCustomMessage& AMessage,
                                          transport::TtsCustomDispatchMessageContext& AContext) {
  Steps.push_back("ProcessSendResult");
  if (ProcessSendResultFails) return false;
  auto& context = static_cast<TMemoryContext&>(AContext);
  if (context.Exchange->Results > 0) {
    context.Exchange->Result.SetPosition(0);
    AMessage.LoadFromStream(&context.Exchange->Result);
  }
  return true;
}

bool TMemoryDispatcher::PostData(transport::TtsCustomDispatchMessageContext& AContext) {
  Steps.push_back("PostData");
  if (PostDataFails) return false;
  auto& context = static_cast<TMemoryContext&>(AContext);
  context.Payload.SetPosition(0);
  FDestination.Receive(context.Payload, context.Exchange);
  return true;
}

}  // namespace kw::transport::test
