#include "transport/TransportListener.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "transport/ListenerTestFixture.h"
#include "transport/MemoryTransport.h"
#include "util/Exceptions.h"

namespace kw::transport {
namespace {

using test::TMemoryExchange;
using test::TMemoryListener;
using test::TTestDerivedRequest;
using test::TTestNotice;
using test::TTestRequest;

// A subscriber that records which of its handlers saw which message.
class TRecorder {
 public:
  explicit TRecorder(std::string AName) : FName(std::move(AName)) {}

  void ehFirst(TtsCustomMessage& AMessage) { Record("first", AMessage); }
  void ehSecond(TtsCustomMessage& AMessage) { Record("second", AMessage); }
  void ehUnsubscribeSelf(TtsCustomMessage& AMessage) {
    Record("self", AMessage);
    Listener->Unsubscribe<TTestRequest>(Self());
  }

  TtsMsgReceivedEvent First() { return TtsMsgReceivedEvent::Bind<&TRecorder::ehFirst>(this); }
  TtsMsgReceivedEvent Second() { return TtsMsgReceivedEvent::Bind<&TRecorder::ehSecond>(this); }
  TtsMsgReceivedEvent Self() { return TtsMsgReceivedEvent::Bind<&TRecorder::ehUnsubscribeSelf>(this); }

  std::vector<std::string> Calls;
  TtsCustomListener* Listener = nullptr;

 private:
  void Record(const char* AHandler, TtsCustomMessage& AMessage) {
    Calls.push_back(FName + "." + AHandler + ":" +
                    std::string(AMessage.GetClassName().begin(), AMessage.GetClassName().end()));
  }
  std::string FName;
};

class TransportListener : public test::TListenerTest {
 protected:
  using Calls = std::vector<std::string>;

  TRecorder A{"A"};
  TRecorder B{"B"};
};

TEST_F(TransportListener, HandlersGetMessagesOfExactlyTheirClassInSubscriptionOrder) {
  Listener.Subscribe<TTestRequest>(B.Second());
  Listener.Subscribe<TTestRequest>(A.First());
  Listener.Subscribe<TTestRequest>(B.Second());  // already there
  Listener.Subscribe<TTestRequest>(TtsMsgReceivedEvent());
  Listener.Subscribe<TTestDerivedRequest>(A.Second());

  Deliver();
  EXPECT_EQ(B.Calls, (Calls{"B.second:TTestRequest"}));
  EXPECT_EQ(A.Calls, (Calls{"A.first:TTestRequest"}));

  A.Calls.clear();
  B.Calls.clear();
  Deliver<TTestDerivedRequest>();
  EXPECT_TRUE(B.Calls.empty()) << "a handler of the base class does not get a subclass";
  EXPECT_EQ(A.Calls, (Calls{"A.second:TTestDerivedRequest"}));
}

// Handlers that take the class they are subscribed for.
class TTypedRecorder {
 public:
  void ehRequest(TTestRequest& AMessage) { Urls.push_back(AMessage.Url->Value()); }
  void ehDerived(TTestDerivedRequest& AMessage) { Urls.push_back(u"derived " + AMessage.Url->Value()); }

  TtsMessageEvent<TTestRequest> Request() {
    return TtsMessageEvent<TTestRequest>::Bind<&TTypedRecorder::ehRequest>(this);
  }
  TtsMessageEvent<TTestDerivedRequest> Derived() {
    return TtsMessageEvent<TTestDerivedRequest>::Bind<&TTypedRecorder::ehDerived>(this);
  }

  std::vector<std::u16string> Urls;
};

TEST_F(TransportListener, TypedHandlersGetTheirClassAsItIsAndAreFoundAgainToBeRemoved) {
  TTypedRecorder typed;
  Listener.Subscribe<TTestRequest>(typed.Request());
  // A handler of a base class serves a subclass it is subscribed for.
  Listener.Subscribe<TTestDerivedRequest>(typed.Request());
  Listener.Subscribe<TTestDerivedRequest>(typed.Derived());
  Listener.Subscribe<TTestDerivedRequest>(typed.Derived());  // already there
  Listener.Subscribe<TTestRequest>(TtsMessageEvent<TTestRequest>());

  auto request = std::make_unique<TTestRequest>();
  request->Url->SetValue(u"base");
  Listener.Deliver(std::move(request), std::make_shared<TMemoryExchange>());
  auto derived = std::make_unique<TTestDerivedRequest>();
  derived->Url->SetValue(u"sub");
  Listener.Deliver(std::move(derived), std::make_shared<TMemoryExchange>());
  EXPECT_EQ(typed.Urls, (std::vector<std::u16string>{u"base", u"sub", u"derived sub"}));

  // The subscription of the same member function for the other class stays.
  Listener.Unsubscribe<TTestRequest>(typed.Request());
  Listener.Unsubscribe<TTestDerivedRequest>(typed.Derived());
  typed.Urls.clear();
  Deliver();
  Deliver<TTestDerivedRequest>();
  EXPECT_EQ(typed.Urls, (std::vector<std::u16string>{u""}))
      << "only the base class's handler of the subclass is left";
}

TEST_F(TransportListener, ARefusedMessageReachesNoHandlerNorTheQueueAndGetsNoResult) {
  Listener.SetQueueEnabled(true);
  Listener.Refused = MessageClassOf<TTestRequest>();
  Listener.Subscribe<TTestRequest>(A.First());
  Listener.Subscribe<TTestDerivedRequest>(A.First());
  std::shared_ptr<TMemoryExchange> refused;
  Deliver(&refused);
  EXPECT_TRUE(A.Calls.empty());
  EXPECT_EQ(Listener.Queued, 0);
  EXPECT_EQ(refused->Results, 0);
  EXPECT_EQ(TTestRequest::Alive, 0) << "freed";
  Deliver<TTestDerivedRequest>();
  EXPECT_EQ(A.Calls, (Calls{"A.first:TTestDerivedRequest"})) << "only that very class is refused";
}

TEST_F(TransportListener, AHandledSendIsAnsweredAtOnceAndAHandledPostIsNot) {
  Listener.Subscribe<TTestRequest>(A.First());
  Listener.Subscribe<TTestNotice>(A.First());
  std::shared_ptr<TMemoryExchange> sent, posted;
  Deliver(&sent);
  Deliver<TTestNotice>(&posted);
  EXPECT_EQ(sent->Results, 1);
  EXPECT_EQ(posted->Results, 0);
  EXPECT_EQ(TTestRequest::Alive, 0) << "handled messages are freed";
  EXPECT_EQ(Listener.Queued, 0);
}

TEST_F(TransportListener, AHandlerThatUnsubscribesItselfFinishesThePass) {
  A.Listener = &Listener;
  Listener.Subscribe<TTestRequest>(A.Self());
  Listener.Subscribe<TTestRequest>(A.First());
  Deliver();
  EXPECT_EQ(A.Calls, (Calls{"A.self:TTestRequest", "A.first:TTestRequest"}));
  A.Calls.clear();
  Deliver();
  EXPECT_EQ(A.Calls, (Calls{"A.first:TTestRequest"}));
}

// Handlers that act on the listener while it notifies them.
class TActor {
 public:
  explicit TActor(TMemoryListener& AListener) : FListener(AListener) {}

  // Unsubscribes Other for TTestRequest; Other is still called in this pass.
  void ehUnsubscribeOther(TtsCustomMessage&) {
    ++Calls;
    FListener.Unsubscribe<TTestRequest>(Other);
  }
  // Subscribes Other, which waits for the next message.
  void ehSubscribeOther(TtsCustomMessage&) {
    ++Calls;
    FListener.Subscribe<TTestRequest>(Other);
  }
  // Delivers a second message to the same listener from inside a handler.
  void ehDeliverNested(TtsCustomMessage&) {
    ++Calls;
    if (Nested++ == 0)
      FListener.Deliver(std::make_unique<TTestDerivedRequest>(), std::make_shared<TMemoryExchange>());
  }
  void ehThrow(TtsCustomMessage&) {
    ++Calls;
    FListener.Unsubscribe<TTestRequest>(Other);
    throw Exception(u"handler failed");
  }
  // Takes a queued notice, as another thread would, on the handler's own thread.
  void ehTakeQueued(TtsCustomMessage&) {
    ++Calls;
    TTestNotice* notice = nullptr;
    Took = FListener.GetQueuedMessage(notice);
    if (Took) FListener.ReturnQueuedMessageResult(notice);
  }

  TtsMsgReceivedEvent Other;
  int Calls = 0;
  int Nested = 0;
  bool Took = false;

 private:
  TMemoryListener& FListener;
};

TEST_F(TransportListener, UnsubscribingDuringAPassWaitsForThePassToEnd) {
  TActor actor(Listener);
  actor.Other = B.First();
  Listener.Subscribe<TTestRequest>(TtsMsgReceivedEvent::Bind<&TActor::ehUnsubscribeOther>(&actor));
  Listener.Subscribe<TTestRequest>(B.First());
  Deliver();
  EXPECT_EQ(B.Calls, (Calls{"B.first:TTestRequest"}));
  Deliver();
  EXPECT_EQ(B.Calls.size(), 1u) << "gone once the pass ended";
}

TEST_F(TransportListener, ASubscriptionDuringAPassWaitsForTheNextMessage) {
  TActor actor(Listener);
  actor.Other = B.First();
  Listener.Subscribe<TTestRequest>(TtsMsgReceivedEvent::Bind<&TActor::ehSubscribeOther>(&actor));
  Deliver();
  EXPECT_TRUE(B.Calls.empty());
  Deliver();
  EXPECT_EQ(B.Calls, (Calls{"B.first:TTestRequest"}));
}

TEST_F(TransportListener, AnUnsubscriptionInANestedPassWaitsForTheOuterPass) {
  TActor actor(Listener);
  // The outer pass handles a TTestRequest and delivers a TTestDerivedRequest inside it; the
  // inner pass's handler unsubscribes A.Self (a TTestRequest handler) and must not take it
  // away while the outer pass still runs.
  class TInner {
   public:
    TtsCustomListener* Listener;
    TtsMsgReceivedEvent Victim;
    void ehDerived(TtsCustomMessage&) { Listener->Unsubscribe<TTestRequest>(Victim); }
  } inner{&Listener, B.Second()};
  Listener.Subscribe<TTestRequest>(TtsMsgReceivedEvent::Bind<&TActor::ehDeliverNested>(&actor));
  Listener.Subscribe<TTestDerivedRequest>(TtsMsgReceivedEvent::Bind<&TInner::ehDerived>(&inner));
  Listener.Subscribe<TTestRequest>(B.Second());
  Deliver();
  EXPECT_EQ(B.Calls, (Calls{"B.second:TTestRequest"})) << "still called after the inner pass ended";
  Deliver();
  EXPECT_EQ(B.Calls.size(), 1u);
}

TEST_F(TransportListener, AFailingHandlerEndsThePassButNotTheListener) {
  TActor actor(Listener);
  actor.Other = B.First();
  Listener.Subscribe<TTestRequest>(TtsMsgReceivedEvent::Bind<&TActor::ehThrow>(&actor));
  Listener.Subscribe<TTestRequest>(B.First());
  EXPECT_THROW(Deliver(), Exception);
  EXPECT_TRUE(B.Calls.empty()) << "the pass ended at the error";
  EXPECT_EQ(TTestRequest::Alive, 0) << "the message is freed";
  Listener.Unsubscribe<TTestRequest>(TtsMsgReceivedEvent::Bind<&TActor::ehThrow>(&actor));
  Deliver();
  EXPECT_TRUE(B.Calls.empty()) << "the deferred unsubscription was carried out";
  EXPECT_EQ(actor.Calls, 1) << "and the counter is back: unsubscribing is immediate again";
}

TEST_F(TransportListener, UnsubscribeAllEmptiesTheHandlersAtOnce) {
  Listener.Subscribe<TTestRequest>(A.First());
  Listener.Subscribe<TTestNotice>(A.Second());
  Listener.UnsubscribeAll();
  Listener.SetQueueEnabled(true);
  Deliver();
  Deliver<TTestNotice>();
  EXPECT_TRUE(A.Calls.empty());
  EXPECT_EQ(Listener.Queued, 2);
}

TEST_F(TransportListener, AHandlerMayTakeQueuedMessagesOnItsOwnThread) {
  Listener.SetQueueEnabled(true);
  std::shared_ptr<TMemoryExchange> exchange;
  Deliver<TTestNotice>(&exchange);
  TActor actor(Listener);
  Listener.Subscribe<TTestRequest>(TtsMsgReceivedEvent::Bind<&TActor::ehTakeQueued>(&actor));
  Deliver();
  EXPECT_TRUE(actor.Took);
  EXPECT_FALSE(Listener.IsMessageQueued(MessageClassOf<TTestNotice>()));
}
TEST_F(TransportListener, ANullItemDeliversNothing) {
  Listener.SetQueueEnabled(true);
  Listener.DeliverItem(nullptr);
  EXPECT_EQ(Listener.Queued, 0);
}
}  // namespace
}  // namespace kw::transport
