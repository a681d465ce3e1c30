#include "transport/win32/WinListener.h"

#include <gtest/gtest.h>

#include <thread>

#include "WinTransportFixture.h"
#include "support/TestClock.h"
#include "support/win32/MessagePump.h"
#include "transport/win32/WinDispatcher.h"
#include "transport/win32/WindowMessages.h"
#include "util/win32/UniqueHandle.h"

namespace kw::transport {
namespace {

using test::TWinTestRequest;

class TStepDispatcher final : public TtsWinDispatcher {
 public:
  using TtsWinDispatcher::CreateDispatchContext;
  using TtsWinDispatcher::TtsWinDispatcher;
};

// A request as a sender in another process leaves it: written into a section of its own,
// with the result-prepared event it would wait on, delivered to AWindow on this thread.
class TForeignRequest {
 public:
  TForeignRequest(HWND AWindow, std::u16string_view AUrl) {
    FMessage.Url->SetValue(AUrl);
    FContext = TStepDispatcher(AWindow).CreateDispatchContext(FMessage);
    Header().SetIsSameProcessDispatch(false);
    FEvent = unique_event::Create(TEventReset::Auto, ResultPreparedEventName(Section().MappingNameID()));
    ::SendMessageW(AWindow, WindowMessages().Dispatch, Section().MappingNameID(), Section().MemorySize());
  }

  TtsDispatcherMappedObject& Section() const {
    return *static_cast<TtsWinDispatchMessageContext&>(*FContext).DispatcherMapping();
  }
  TtsWinDispatcherMessageHeader Header() const { return Section().MessageHeaderPtr(); }
  bool ResultPrepared() const { return FEvent.Wait(0); }

 private:
  TWinTestRequest FMessage;
  std::unique_ptr<TtsCustomDispatchMessageContext> FContext;
  unique_event FEvent;
};

class WinListener : public test::TWinTransportTest {
 protected:
  WinListener() { Listener().SetQueueEnabled(true); }
  HWND Window() { return Listener().Window(); }
};

TEST_F(WinListener, AQueuedRequestTellsItsSenderToWaitAndIsAnsweredThroughTheEvent) {
  TForeignRequest request(Window(), u"later");
  EXPECT_TRUE(request.Header().SendMessageDispatched());
  EXPECT_TRUE(request.Header().WaitForResultPreparedEvent());
  EXPECT_FALSE(request.ResultPrepared());

  TWinTestRequest* queued = nullptr;
  ASSERT_TRUE(Listener().GetQueuedMessage(queued));
  queued->Answer->SetValue(7);
  Listener().ReturnQueuedMessageResult(queued);
  EXPECT_TRUE(request.ResultPrepared());
  EXPECT_GE(request.Header().ResultMappingSize(), TtsResultMappedObject::HeaderSize);
  EXPECT_EQ(request.Header().ResultMappingDestroyWnd(), Window());
  EXPECT_EQ(MappingCloneManager().Count(), 1) << "until the sender hands the clone back";
  ::SendMessageW(Window(), WindowMessages().DestroyMappingClone,
                 HandleToUInt32(request.Header().ResultMappingHandle()), 0);
  EXPECT_EQ(MappingCloneManager().Count(), 0);
}

TEST_F(WinListener, AnAnswerFromAnotherThreadNeedsNoLockOfTheWindowThatIsHandlingAMessage) {
  TForeignRequest request(Window(), u"q");
  TWinTestRequest* queued = nullptr;
  ASSERT_TRUE(Listener().GetQueuedMessage(queued));
  queued->Answer->SetValue(1);

  // While a message of the window is being handled, under the window object's lock, the
  // agent thread answers the queued request under the listener's lock.
  // The agent thread is joined only once the window's lock is free again, so that a lock
  // order that deadlocks fails the test instead of hanging it.
  struct TAnswerDuringMessage {
    TAnswerDuringMessage(TtsCustomListener& AListener, TWinTestRequest* AQueued)
        : Listener(&AListener), Queued(AQueued) {}
    TtsCustomListener* Listener;
    TWinTestRequest* Queued;
    unique_event Done = unique_event::Create(TEventReset::Manual);
    std::thread Agent;
    bool Finished = false;
    void Handle(TMessage& AMessage, bool&) {
      if (AMessage.Msg != WM_APP + 7) return;
      Agent = std::thread([this] {
        Listener->ReturnQueuedMessageResult(Queued);
        Done.SetEvent();
      });
      Finished = Done.Wait(kw::test::kTestDeadlineMs);
    }
  } handler(Listener(), queued);
  const auto event = TtsWinWindowMessageEvent::Bind<&TAnswerDuringMessage::Handle>(&handler);
  ProcessWinWindow().SubscribeToOnMessageEvent(event);
  ::SendMessageW(Window(), WM_APP + 7, 0, 0);
  ProcessWinWindow().UnsubscribeFromOnMessageEvent(event);
  handler.Agent.join();
  EXPECT_TRUE(handler.Finished);
  EXPECT_TRUE(request.ResultPrepared());
}

TEST_F(WinListener, ReadingTheDestroyWindowMakesNoWindow) {
  const TtsWinWindow object;
  const TtsMappingCloneManager clones(&object);
  EXPECT_EQ(clones.DestroyWnd(), nullptr);
  EXPECT_EQ(object.ExistingWindow(), nullptr);
}

TEST_F(WinListener, AQueuedRequestOlderThan60SecondsIsAnsweredAtTheNextArrival) {
  kw::test::TTestClock clock(1000);
  TForeignRequest old(Window(), u"old");
  clock.Advance(60000);
  TForeignRequest young(Window(), u"young");
  EXPECT_FALSE(old.ResultPrepared()) << "exactly the life time is not past it";
  clock.Advance(1);
  TForeignRequest newest(Window(), u"newest");
  EXPECT_TRUE(old.ResultPrepared());
  EXPECT_EQ(old.Header().ResultMappingSize(), 0u) << "unchanged: no result";
  EXPECT_FALSE(young.ResultPrepared());
  EXPECT_TRUE(Listener().IsMessageQueued(MessageClassOf<TWinTestRequest>()));
}

TEST_F(WinListener, FreeingTheListenerAnswersWhatItStillHolds) {
  TForeignRequest request(Window(), u"pending");
  FreeGlobalProcessWindowListener();
  EXPECT_TRUE(request.ResultPrepared());
}

TEST_F(WinListener, AWindowLostToShutdownOrCloseIsReplacedAndPublished) {
  test::TResponder responder(Listener());
  for (const UINT message : {WindowMessages().Shutdown, UINT{WM_CLOSE}}) {
    SCOPED_TRACE(message);
    const HWND lost = Window();
    ::SendMessageW(lost, message, 0, 0);
    EXPECT_FALSE(::IsWindow(lost));
    const HWND published = TtsGlobalProcessWindowMappedObject(::GetCurrentProcessId()).Info().ListenerWnd();
    EXPECT_TRUE(::IsWindow(published));
    EXPECT_NE(published, lost);
    TWinTestRequest request;
    request.Url->SetValue(u"still here");
    EXPECT_TRUE(TtsGlobalProcessWindowDispatcher::CreateFromPID(::GetCurrentProcessId()).Dispatch(&request));
    EXPECT_EQ(request.Answer->Value(), 1010u);
  }
}

TEST_F(WinListener, AListenerWithAWindowOfItsOwnReceivesThereUntilItGoes) {
  HWND own = nullptr;
  {
    TtsWinWindowListener listener;
    test::TResponder responder(listener);
    own = listener.Window();
    EXPECT_NE(own, Window());
    TWinTestRequest request;
    request.Url->SetValue(u"own");
    ASSERT_TRUE(TtsWinDispatcher(own).Dispatch(&request));
    EXPECT_EQ(request.Answer->Value(), 1003u);
    EXPECT_EQ(responder.Received, std::vector<std::u16string>{u"own"});
  }
  EXPECT_FALSE(::IsWindow(own));
}

TEST_F(WinListener, TheProcessWindowIsFoundByProcessIdentifierAndWindow) {
  const HWND window = Window();
  EXPECT_EQ(TtsGlobalProcessWindowDispatcher::CreateFromPID(::GetCurrentProcessId()).DestinationWnd(),
            window);
  EXPECT_EQ(TtsGlobalProcessWindowDispatcher(window).DestinationWnd(), window);
  EXPECT_EQ(TtsGlobalProcessWindowDispatcher(nullptr).DestinationWnd(), nullptr);
  EXPECT_EQ(TtsGlobalProcessWindowMappedObject(::GetCurrentProcessId()).Info().ListenerWnd(), window);
  FreeGlobalProcessWindowListener();
  EXPECT_EQ(TtsGlobalProcessWindowDispatcher::CreateFromPID(::GetCurrentProcessId()).DestinationWnd(),
            nullptr);
}

}  // namespace
}  // namespace kw::transport
