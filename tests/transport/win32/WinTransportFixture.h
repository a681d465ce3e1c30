#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TransportSystemIDScope.h"
#include "WinTestMessages.h"
#include "support/TestClock.h"
#include "transport/win32/TransportSections.h"
#include "transport/win32/TransportSystemID.h"
#include "transport/win32/WinListener.h"
#include "transport/win32/WindowTransport.h"

namespace kw::transport::test {

// The process's global listener as the tests make it: it can keep a view of every result
// section it writes, to look at what the sender left there.
class TTestGlobalListener final : public TtsGlobalProcessWindowListener {
 public:
  bool KeepResults = false;
  std::vector<std::unique_ptr<TtsResultMappedObject>> KeptResults;

 protected:
  void ReturnResult(TtsCustomMessageQueueItem& AQueueItem) override {
    TtsGlobalProcessWindowListener::ReturnResult(AQueueItem);
    auto* item = dynamic_cast<TtsWinMessageQueueItem*>(&AQueueItem);
    if (!KeepResults || !item) return;
    const TtsWinDispatcherMessageHeader header = item->DispatcherMapping().MessageHeaderPtr();
    if (header.ResultMappingSize() >= TtsResultMappedObject::HeaderSize) {
      KeptResults.push_back(std::make_unique<TtsResultMappedObject>(
          ExistingSection, header.ResultMappingSize(), header.ResultMappingNameID()));
    }
  }
};

// Answers the test requests on the listener's thread: Answer becomes 1000 plus the length
// of Url, and Url is prefixed with "answered:". With Silent, handlers take a request
// without changing it.
class TResponder {
 public:
  explicit TResponder(TtsCustomListener& AListener) : FListener(AListener) {
    FListener.Subscribe<TWinTestRequest>(Event());
    FListener.Subscribe<TWinNonBlockingRequest>(Event());
    FListener.Subscribe<TWinSecretRequest>(Event());
    FListener.Subscribe<TWinTestNotice>(Event());
  }
  ~TResponder() {
    FListener.Unsubscribe<TWinTestRequest>(Event());
    FListener.Unsubscribe<TWinNonBlockingRequest>(Event());
    FListener.Unsubscribe<TWinSecretRequest>(Event());
    FListener.Unsubscribe<TWinTestNotice>(Event());
  }
  TResponder(const TResponder&) = delete;
  TResponder& operator=(const TResponder&) = delete;

  bool Silent = false;
  std::vector<std::u16string> Received;  // Url of every message handled, in order
  std::u16string LastPassword;

 private:
  TtsMsgReceivedEvent Event() { return TtsMsgReceivedEvent::Bind<&TResponder::Handle>(this); }
  void Handle(TtsCustomMessage& AMessage) {
    auto& properties = AMessage.Properties();
    auto* url = static_cast<TtsStringProperty*>(properties.GetProperty(u"Url"));
    auto* answer = static_cast<TtsDWORDProperty*>(properties.GetProperty(u"Answer"));
    Received.push_back(url->Value());
    if (auto* password = dynamic_cast<TtsStringProperty*>(properties.GetProperty(u"Password"))) {
      LastPassword = password->Value();
    }
    if (Silent || AMessage.DispatchMethod() == TtsDispatchMethod::tdmPost) return;
    answer->SetValue(1000 + static_cast<uint32_t>(url->Value().size()));
    url->SetValue(u"answered:" + url->Value());
  }

  TtsCustomListener& FListener;
};

// The product's transport system identifier, the test messages, and this thread's global
// listener, freed again after each test.
class TWinTransportTest : public testing::Test {
 protected:
  TWinTransportTest() { RegisterWinTestMessages(); }
  ~TWinTransportTest() override {
    ThMappedObject::SetNextMappingNameIDs({});
    FreeGlobalProcessWindowListener();
    // Clones a test left to expire, because its peer was the test itself, expire now.
    const kw::test::TTestClock later(kw::TickCount() + TtsMappingClone::LifeTime + 1);
    MappingCloneManager().Add(unique_handle());
  }

  TTestGlobalListener& Listener() {
    return static_cast<TTestGlobalListener&>(
        GlobalProcessWindowListener([]() -> std::unique_ptr<TtsGlobalProcessWindowListener> {
          return std::make_unique<TTestGlobalListener>();
        }));
  }

 private:
  decltype(TransportSystemIDScope(0)) FScope = TransportSystemIDScope(KeywardTransportSystemID);
};

}  // namespace kw::transport::test
