#include "transport/TransportListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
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

class TransportListenerQueue : public test::TListenerTest {};

TEST_F(TransportListenerQueue, AnUnhandledMessageIsDroppedWhileTheQueueIsDisabled) {
  std::shared_ptr<TMemoryExchange> exchange;
  Deliver(&exchange);
  EXPECT_EQ(TTestRequest::Alive, 0);
  EXPECT_EQ(exchange->Results, 0) << "its sender gets no result";
  EXPECT_FALSE(Listener.IsMessageQueued(MessageClassOf<TTestRequest>()));
  EXPECT_EQ(Listener.Queued, 0);
}

TEST_F(TransportListenerQueue, AQueuedMessageIsTakenOncePutBackAndAnswered) {
  Listener.SetQueueEnabled(true);
  std::shared_ptr<TMemoryExchange> exchange;
  TTestRequest* delivered = Deliver(&exchange);
  EXPECT_EQ(Listener.Queued, 1);
  EXPECT_TRUE(Listener.IsMessageQueued(delivered));

  TTestRequest* taken = nullptr;
  ASSERT_TRUE(Listener.GetQueuedMessage(taken));
  EXPECT_EQ(taken, delivered);
  TTestRequest* second = delivered;
  EXPECT_FALSE(Listener.GetQueuedMessage(second));
  EXPECT_EQ(second, nullptr);
  EXPECT_TRUE(Listener.IsMessageQueued(MessageClassOf<TTestRequest>())) << "still queued while taken";
  EXPECT_FALSE(Listener.IsMessageQueued(MessageClassOf<TTestDerivedRequest>()));

  Listener.PlaceMessageBackToQueue(taken);
  ASSERT_TRUE(Listener.GetQueuedMessage(second));
  EXPECT_EQ(second, delivered);

  taken->Answer->SetValue(42);
  Listener.ReturnQueuedMessageResult(taken);
  EXPECT_EQ(exchange->Results, 1);
  EXPECT_EQ(TTestRequest::Alive, 0);
  EXPECT_FALSE(Listener.IsMessageQueued(MessageClassOf<TTestRequest>()));
  TTestRequest answer;
  exchange->Result.SetPosition(0);
  answer.LoadFromStream(&exchange->Result);
  EXPECT_EQ(answer.Answer->Value(), 42u);

  Listener.ReturnQueuedMessageResult(taken);  // no longer queued: nothing happens
  EXPECT_EQ(exchange->Results, 1);
}

TEST_F(TransportListenerQueue, TakingFindsTheOldestAvailableMessageOfExactlyThatClass) {
  Listener.SetQueueEnabled(true);
  TTestDerivedRequest* derived = Deliver<TTestDerivedRequest>();
  TTestRequest* first = Deliver();
  TTestRequest* second = Deliver();
  TTestRequest* taken = nullptr;
  ASSERT_TRUE(Listener.GetQueuedMessage(taken));
  EXPECT_EQ(taken, first);
  ASSERT_TRUE(Listener.GetQueuedMessage(taken));
  EXPECT_EQ(taken, second);
  EXPECT_FALSE(Listener.GetQueuedMessage(taken));
  TTestDerivedRequest* takenDerived = nullptr;
  ASSERT_TRUE(Listener.GetQueuedMessage(takenDerived));
  EXPECT_EQ(takenDerived, derived);
}

TEST_F(TransportListenerQueue, AQueuedItemExpiresOnlyAtTheNextQueueActivity) {
  Listener.SetQueueEnabled(true);
  std::shared_ptr<TMemoryExchange> old;
  TTestRequest* oldMessage = Deliver(&old);

  Clock.Advance(60000);
  Deliver<TTestNotice>();
  EXPECT_TRUE(Listener.IsMessageQueued(oldMessage)) << "exactly 60000 ms old is not yet expired";

  Clock.Advance(1);
  EXPECT_TRUE(Listener.IsMessageQueued(oldMessage)) << "nothing drops it between activities";
  Clock.Advance(100000);
  EXPECT_TRUE(Listener.IsMessageQueued(oldMessage));
  EXPECT_EQ(old->Results, 0);

  Deliver<TTestNotice>();
  EXPECT_FALSE(Listener.IsMessageQueued(MessageClassOf<TTestRequest>()));
  EXPECT_EQ(old->Results, 1) << "its result goes back as it is dropped";
  EXPECT_EQ(TTestRequest::Alive, 0);
  EXPECT_TRUE(Listener.IsMessageQueued(MessageClassOf<TTestNotice>()))
      << "the notices stay: the second is new";
}

TEST_F(TransportListenerQueue, AnsweringAQueuedMessageAlsoDropsExpiredOnes) {
  Listener.SetQueueEnabled(true);
  std::shared_ptr<TMemoryExchange> old, young;
  Deliver(&old);
  Clock.Advance(30000);
  TTestRequest* youngMessage = Deliver(&young);
  Clock.Advance(30001);
  Listener.ReturnQueuedMessageResult(youngMessage);
  EXPECT_EQ(young->Results, 1);
  EXPECT_EQ(old->Results, 1);
  EXPECT_FALSE(Listener.IsMessageQueued(MessageClassOf<TTestRequest>()));
}

TEST_F(TransportListenerQueue, TheAgeStartsWhenTheItemIsQueued) {
  Listener.SetQueueEnabled(true);
  Listener.SetQueueItemLifeTimeout(1000);
  auto exchange = std::make_shared<TMemoryExchange>();
  auto item = std::make_unique<test::TMemoryQueueItem>(std::make_unique<TTestRequest>(), exchange);
  Clock.Advance(5000);  // received long before it reaches the queue
  Listener.DeliverItem(std::move(item));
  Clock.Advance(1000);
  Deliver<TTestNotice>();
  EXPECT_EQ(exchange->Results, 0);
  Clock.Advance(1);
  Deliver<TTestNotice>();
  EXPECT_EQ(exchange->Results, 1);
}

TEST_F(TransportListenerQueue, AQueueItemNeedsAMessage) {
  EXPECT_THROW(test::TMemoryQueueItem(nullptr, nullptr), Exception);
}

TEST_F(TransportListenerQueue, ATakenMessageWaitsForItsTakerAndAPutBackOneKeepsItsAge) {
  Listener.SetQueueEnabled(true);
  Listener.SetQueueItemLifeTimeout(1000);
  std::shared_ptr<TMemoryExchange> taken, putBack;
  Deliver(&taken);
  Deliver(&putBack);
  TTestRequest* first = nullptr;
  TTestRequest* second = nullptr;
  ASSERT_TRUE(Listener.GetQueuedMessage(first));
  ASSERT_TRUE(Listener.GetQueuedMessage(second));
  Clock.Advance(900);
  Listener.PlaceMessageBackToQueue(second);
  Clock.Advance(101);
  Deliver<TTestNotice>();
  EXPECT_EQ(putBack->Results, 1) << "put back, it is as old as when it was queued";
  ASSERT_TRUE(Listener.IsMessageQueued(first)) << "its taker still holds it";
  EXPECT_EQ(taken->Results, 0);
  EXPECT_EQ(TTestRequest::Alive, 1);

  // However late, the taker's answer reaches the sender.
  Clock.Advance(100000);
  Deliver<TTestNotice>();
  ASSERT_TRUE(Listener.IsMessageQueued(first));
  first->Answer->SetValue(7);
  Listener.ReturnQueuedMessageResult(first);
  EXPECT_EQ(taken->Results, 1);
  EXPECT_EQ(TTestRequest::Alive, 0);
  TTestRequest answer;
  taken->Result.SetPosition(0);
  answer.LoadFromStream(&taken->Result);
  EXPECT_EQ(answer.Answer->Value(), 7u);
}

TEST_F(TransportListenerQueue, ATakenMessagePutBackAfterItsTimeExpiresAtTheNextSweep) {
  Listener.SetQueueEnabled(true);
  Listener.SetQueueItemLifeTimeout(1000);
  std::shared_ptr<TMemoryExchange> exchange;
  Deliver(&exchange);
  TTestRequest* taken = nullptr;
  ASSERT_TRUE(Listener.GetQueuedMessage(taken));
  Clock.Advance(1001);
  Deliver<TTestNotice>();
  EXPECT_EQ(exchange->Results, 0);
  Listener.PlaceMessageBackToQueue(taken);
  EXPECT_TRUE(Listener.IsMessageQueued(taken)) << "nothing drops it between activities";
  Deliver<TTestNotice>();
  EXPECT_EQ(exchange->Results, 1);
  EXPECT_EQ(TTestRequest::Alive, 0);
}

TEST_F(TransportListenerQueue, AgesAreTakenInWrappingTickArithmetic) {
  Clock.SetTickCount(0xFFFFFF00u);
  Listener.SetQueueEnabled(true);
  std::shared_ptr<TMemoryExchange> exchange;
  Deliver(&exchange);
  Clock.Advance(60000);  // wraps past zero
  Deliver<TTestNotice>();
  EXPECT_EQ(exchange->Results, 0);
  Clock.Advance(1);
  Deliver<TTestNotice>();
  EXPECT_EQ(exchange->Results, 1);
}

class TRefuser {
 public:
  void ehDelete(TtsCustomMessage& AMessage, bool& AAllowed) {
    Asked.push_back(&AMessage);
    if (&AMessage == Keep) AAllowed = false;
  }
  const TtsCustomMessage* Keep = nullptr;
  std::vector<const TtsCustomMessage*> Asked;
};

TEST_F(TransportListenerQueue, DisablingTheQueueKeepsExactlyWhatTheDeleteHandlerRefuses) {
  Listener.SetQueueEnabled(true);
  std::shared_ptr<TMemoryExchange> first, kept, last;
  TTestRequest* a = Deliver(&first);
  TTestRequest* b = Deliver(&kept);
  TTestRequest* c = Deliver(&last);
  TRefuser refuser;
  refuser.Keep = b;
  Listener.SetOnMessageQueueItemDelete(
      TtsCustomMessageQueueItemDeleteEvent::Bind<&TRefuser::ehDelete>(&refuser));

  Listener.SetQueueEnabled(false);
  EXPECT_EQ(refuser.Asked, (std::vector<const TtsCustomMessage*>{c, b, a})) << "last to first";
  EXPECT_EQ(first->Results, 1);
  EXPECT_EQ(last->Results, 1);
  EXPECT_EQ(kept->Results, 0);
  EXPECT_EQ(TTestRequest::Alive, 1);
  EXPECT_TRUE(Listener.IsMessageQueued(b));
  TTestRequest* none = nullptr;
  EXPECT_FALSE(Listener.GetQueuedMessage(none)) << "a disabled queue hands nothing out";

  Listener.SetQueueEnabled(false);  // unchanged: the handler is not asked again
  EXPECT_EQ(refuser.Asked.size(), 3u);
}

TEST_F(TransportListenerQueue, DisablingTheQueueWithoutAHandlerEmptiesIt) {
  Listener.SetQueueEnabled(true);
  std::shared_ptr<TMemoryExchange> one, two;
  Deliver(&one);
  Deliver(&two);
  Listener.SetQueueEnabled(false);
  EXPECT_EQ(one->Results, 1);
  EXPECT_EQ(two->Results, 1);
  EXPECT_EQ(TTestRequest::Alive, 0);
}

TEST_F(TransportListenerQueue, AFailingResultStillFreesTheAnsweredItem) {
  Listener.SetQueueEnabled(true);
  std::shared_ptr<TMemoryExchange> old;
  Deliver(&old);
  Clock.Advance(60001);
  TTestRequest* young = Deliver();  // the old one expires here, its result returned
  EXPECT_EQ(old->Results, 1);
  Listener.FailReturnResult = true;
  EXPECT_THROW(Listener.ReturnQueuedMessageResult(young), Exception);
  EXPECT_EQ(TTestRequest::Alive, 0);
  EXPECT_FALSE(Listener.IsMessageQueued(young));
  Listener.FailReturnResult = false;
}

// Three queued requests, the middle one's result failing.
struct TThreeRequests {
  std::shared_ptr<TMemoryExchange> First, Failing, Last;
  int Results() const { return First->Results + Failing->Results + Last->Results; }
};

class TransportListenerFailingResult : public test::TListenerTest {
 protected:
  TThreeRequests QueueThree() {
    TThreeRequests requests;
    Listener.SetQueueEnabled(true);
    Deliver(&requests.First);
    Deliver(&requests.Failing);
    Deliver(&requests.Last);
    requests.Failing->FailResult = true;
    return requests;
  }
};

TEST_F(TransportListenerFailingResult, AnExpiredItemsFailingResultCostsNoOtherMessage) {
  const TThreeRequests old = QueueThree();
  Clock.Advance(60001);
  std::shared_ptr<TMemoryExchange> arriving;
  TTestRequest* arrived = nullptr;
  EXPECT_NO_THROW(arrived = Deliver(&arriving));
  EXPECT_TRUE(Listener.IsMessageQueued(arrived)) << "the new message is queued";
  EXPECT_EQ(Listener.Queued, 4);
  EXPECT_EQ(old.Results(), 3) << "the sweep goes on past the failure";
  EXPECT_EQ(TTestRequest::Alive, 1) << "every expired item is freed";
  EXPECT_EQ(arriving->Results, 0);
}

TEST_F(TransportListenerFailingResult, AnsweringRaisesOnlyForItsOwnResult) {
  const TThreeRequests old = QueueThree();
  Clock.Advance(30000);
  std::shared_ptr<TMemoryExchange> young;
  TTestRequest* message = Deliver(&young);
  Clock.Advance(30001);
  EXPECT_NO_THROW(Listener.ReturnQueuedMessageResult(message));
  EXPECT_EQ(young->Results, 1);
  EXPECT_EQ(old.Results(), 3);
  EXPECT_EQ(TTestRequest::Alive, 0);
}

class TAllower {
 public:
  void ehDelete(TtsCustomMessage&, bool&) { ++Asked; }
  int Asked = 0;
};

TEST_F(TransportListenerFailingResult, DisablingTheQueueFreesEveryItemPastAFailingResult) {
  for (const bool withHandler : {false, true}) {
    SCOPED_TRACE(withHandler ? "with a delete handler" : "without a delete handler");
    const TThreeRequests queued = QueueThree();
    TAllower allower;
    Listener.SetOnMessageQueueItemDelete(
        withHandler ? TtsCustomMessageQueueItemDeleteEvent::Bind<&TAllower::ehDelete>(&allower)
                    : TtsCustomMessageQueueItemDeleteEvent{});
    EXPECT_NO_THROW(Listener.SetQueueEnabled(false));
    EXPECT_EQ(queued.Results(), 3);
    EXPECT_EQ(TTestRequest::Alive, 0);
    EXPECT_EQ(allower.Asked, withHandler ? 3 : 0);
    Listener.SetOnMessageQueueItemDelete({});
  }
}

TEST(TransportListenerLifetime, DestroyingTheListenerReturnsTheQueuedResults) {
  std::shared_ptr<TMemoryExchange> exchange = std::make_shared<TMemoryExchange>();
  {
    TMemoryListener listener;
    listener.SetQueueEnabled(true);
    listener.Deliver(std::make_unique<TTestRequest>(), exchange);
    EXPECT_EQ(TTestRequest::Alive, 1);
  }
  EXPECT_EQ(exchange->Results, 1);
  EXPECT_EQ(TTestRequest::Alive, 0);

  // Results that cannot be returned do not stop the others or the destruction.
  {
    TMemoryListener listener;
    listener.SetQueueEnabled(true);
    listener.Deliver(std::make_unique<TTestRequest>(), exchange);
    listener.Deliver(std::make_unique<TTestRequest>(), exchange);
    listener.FailReturnResult = true;
  }
  EXPECT_EQ(exchange->Results, 3);
  EXPECT_EQ(TTestRequest::Alive, 0);
}

TEST(TransportListenerThreads, AnotherThreadTakesAndAnswersWhileMessagesArrive) {
  TMemoryListener listener;
  listener.SetQueueEnabled(true);
  constexpr int Messages = 2000;
  std::vector<std::shared_ptr<TMemoryExchange>> exchanges;
  for (int i = 0; i < Messages; ++i) exchanges.push_back(std::make_shared<TMemoryExchange>());
  std::atomic<bool> done{false};
  std::atomic<int> answered{0};
  std::thread taker([&] {
    while (answered < Messages) {
      TTestRequest* message = nullptr;
      if (listener.GetQueuedMessage(message)) {
        message->Answer->SetValue(1);
        listener.ReturnQueuedMessageResult(message);
        ++answered;
      } else if (done) {
        std::this_thread::yield();
      }
    }
  });
  for (int i = 0; i < Messages; ++i) listener.Deliver(std::make_unique<TTestRequest>(), exchanges[i]);
  done = true;
  taker.join();
  for (const auto& exchange : exchanges) EXPECT_EQ(exchange->Results, 1);
  EXPECT_FALSE(listener.IsMessageQueued(MessageClassOf<TTestRequest>()));
}

}  // namespace
}  // namespace kw::transport
