#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "transport/TransportListener.h"
#include "transport/TransportSystem.h"
#include "transport/CatalogMessage.h"
#include "util/SecuredMemoryStream.h"

// A transport that moves messages through memory: the dispatcher writes the class name and
// the property block, the listener rebuilds the message from the registry and hands the
// result back through an exchange both sides share, as the window transport does with its
// sections. It drives every path of the abstract layer in tests.
namespace kw::transport::test {

// A request as the catalog's messages are: sent and waited for.
class TTestRequest : public TkwmCustomMessage {
 public:
  static constexpr std::u16string_view ClassName = u"TTestRequest";
  TTestRequest();
  ~TTestRequest() override;
  std::u16string_view GetClassName() const override { return ClassName; }
  void BeforeDispatch(TtsCustomDispatcher& ADispatcher) override;
  void AfterDispatch(TtsCustomDispatcher& ADispatcher) override;

  TtsStringProperty* Url;
  TtsDWORDProperty* Answer;
  std::vector<std::string>* Log = nullptr;  // where dispatch steps are recorded, when set
  static std::atomic<int> Alive;            // instances of the request classes in existence
};

class TTestDerivedRequest final : public TTestRequest {
 public:
  static constexpr std::u16string_view ClassName = u"TTestDerivedRequest";
  std::u16string_view GetClassName() const override { return ClassName; }
};

// A one-way message.
class TTestNotice final : public TtsCustomMessage {
 public:
  static constexpr std::u16string_view ClassName = u"TTestNotice";
  TTestNotice() { Text = FProperties.AddNew<transport::TtsStringProperty>(u"Text"); }
  std::u16string_view GetClassName() const override { return ClassName; }
  TtsDispatchMethod DispatchMethod() const override { return TtsDispatchMethod::tdmPost; }
  uint32_t SendTimeout() const override { return 0; }
  void BeforeDispatch(TtsCustomDispatcher&) override {
    if (Log) Log->push_back("BeforeDispatch");
  }
  void AfterDispatch(TtsCustomDispatcher&) override {
    if (Log) Log->push_back("AfterDispatch");
  }

  TtsStringProperty* Text;
  std::vector<std::string>* Log = nullptr;
};

void RegisterTestMessages();

// What one dispatch's sender and receiver share.
struct TMemoryExchange {
  ThSecuredMemoryStream Result;
  int Results = 0;          // how often a result was returned
  bool FailResult = false;  // this sender's result cannot be returned
};

class TMemoryQueueItem final : public TtsCustomMessageQueueItem {
 public:
  TMemoryQueueItem(std::unique_ptr<transport::TtsCustomMessage> AMessage, std::shared_ptr<TMemoryExchange> AExchange)
      : TtsCustomMessageQueueItem(std::move(AMessage)), Exchange(std::move(AExchange)) {}
  std::shared_ptr<TMemoryExchange> Exchange;
};

class TMemoryListener final : public TtsCustomListener {
 public:
  ~TMemoryListener() override { ClearMessagesQueue(); }

  // Rebuilds the message in APayload (class name, then property block) and delivers it.
  // Raises an error for an unknown class, as the window transport's receiver does.
  void Receive(TStream& APayload, std::shared_ptr<TMemoryExchange> AExchange);
  // Delivers a message made by the test.
  void Deliver(std::unique_ptr<transport::TtsCustomMessage> AMessage, std::shared_ptr<TMemoryExchange> AExchange);
  void DeliverItem(std::unique_ptr<transport::TtsCustomMessageQueueItem> AQueueItem) {
    ProcessQueueItem(std::move(AQueueItem));
  }

  int Queued = 0;  // MessageQueued calls
  bool FailReturnResult = false;
  // Messages of this class are refused as they arrive.
  std::optional<TtsCustomMessageClass> Refused;

 protected:
  bool AcceptsMessage(TtsCustomMessage& AMessage) override {
    return !Refused || MessageClassOf(AMessage) != *Refused;
  }
  void MessageQueued(TtsCustomMessageQueueItem& AQueueItem) override;
  void ReturnResult(TtsCustomMessageQueueItem& AQueueItem) override;
};

class TMemoryDispatcher final : public TtsCustomDispatcher {
 public:
  explicit TMemoryDispatcher(TMemoryListener& ADestination) : FDestination(ADestination) {}
  ~TMemoryDispatcher() override;

  // Knobs for the failure paths.
  bool NoContext = false;
  bool SendDataFails = false;
  bool ProcessSendResultFails = false;
  bool PostDataFails = false;
  std::vector<std::string> Steps;
  int ContextsAlive = 0;

 protected:
  void PrepareDispatch(TtsCustomMessage& AMessage) override;
  std::unique_ptr<transport::TtsCustomDispatchMessageContext> CreateDispatchContext(TtsCustomMessage& AMessage) override;
  bool SendData(TtsCustomMessage& AMessage, TtsCustomDispatchMessageContext& AContext) override;
  bool ProcessSendResult(TtsCustomMessage& AMessage, TtsCustomDispatchMessageContext& AContext) override;
  bool PostData(TtsCustomDispatchMessageContext& AContext) override;

 private:
  TMemoryListener& FDestination;
};

}  // namespace kw::transport::test
