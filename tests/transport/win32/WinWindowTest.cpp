#include "transport/win32/WinWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/win32/MessagePump.h"
#include "transport/win32/WindowMessages.h"
#include "util/win32/UniqueHandle.h"

namespace kw::transport {
namespace {

// Handlers that record their calls and may take the message.
struct TRecorder {
  std::vector<std::string>* Calls;
  std::string Name;
  bool Take = false;
  void Handle(TMessage& AMessage, bool& AHandled) {
    Calls->push_back(Name + (AHandled ? " saw handled" : ""));
    if (Take) {
      AHandled = true;
      AMessage.Result = 42;
    }
  }
  TtsWinWindowMessageEvent Event() { return TtsWinWindowMessageEvent::Bind<&TRecorder::Handle>(this); }
};

TEST(WinWindowMessageEventList, CallsEveryHandlerTheLastAddedFirstEachWithHandledCleared) {
  std::vector<std::string> calls;
  TRecorder first{&calls, "first"}, second{&calls, "second", true}, third{&calls, "third"};
  TtsWinWindowMessageEventList list;
  list.Add(first.Event());
  list.Add(second.Event());
  list.Add(third.Event());
  list.Add(second.Event());
  list.Add({});
  EXPECT_EQ(list.Count(), 3);

  TMessage message{.Msg = WM_APP};
  EXPECT_TRUE(list.Notify(message));
  EXPECT_EQ(calls, (std::vector<std::string>{"third", "second", "first"}));
  EXPECT_EQ(message.Result, 42);

  calls.clear();
  list.Remove(second.Event());
  EXPECT_FALSE(list.Notify(message));
  EXPECT_EQ(calls, (std::vector<std::string>{"third", "first"}));
}

TEST(WinWindowMessageEventList, AHandlerRemovedDuringThePassIsNotCalledAfterwards) {
  std::vector<std::string> calls;
  TtsWinWindowMessageEventList list;
  TRecorder victim{&calls, "victim"};
  struct TRemover {
    TtsWinWindowMessageEventList* List;
    TtsWinWindowMessageEvent Victim;
    int Calls = 0;
    void Handle(TMessage&, bool&) {
      ++Calls;
      List->Remove(Victim);
    }
  } remover{&list, victim.Event()};
  list.Add(victim.Event());
  list.Add(TtsWinWindowMessageEvent::Bind<&TRemover::Handle>(&remover));
  TMessage message{.Msg = WM_APP};
  list.Notify(message);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(remover.Calls, 1);
}

bool IsOwnThreadsWindow(HWND AWindow) {
  return ::GetWindowThreadProcessId(AWindow, nullptr) == ::GetCurrentThreadId();
}

TEST(WinWindow, TheWindowIsMadeOnFirstUseHiddenAndInTheCallingThread) {
  TtsWinWindow object;
  EXPECT_EQ(object.ExistingWindow(), nullptr);
  const HWND window = object.Window();
  ASSERT_TRUE(::IsWindow(window));
  EXPECT_EQ(object.Window(), window);
  EXPECT_EQ(object.ExistingWindow(), window);
  EXPECT_TRUE(IsOwnThreadsWindow(window));
  EXPECT_FALSE(::IsWindowVisible(window));
  EXPECT_EQ(::GetParent(window), nullptr);
  EXPECT_NE(::GetWindowLongW(window, GWL_STYLE) & WS_POPUP, 0);
  EXPECT_EQ(::GetWindowLongW(window, GWL_STYLE) & WS_CAPTION, 0);
  RECT bounds{};
  ::GetWindowRect(window, &bounds);
  EXPECT_EQ(bounds.right - bounds.left, 0);
}

TEST(WinWindow, SubscribedHandlersGetTheWindowsMessagesAndTheRestGoesToTheDefault) {
  std::vector<std::string> calls;
  TRecorder taker{&calls, "taker", true};
  TtsWinWindow object;
  object.SubscribeToOnMessageEvent(taker.Event());
  ASSERT_NE(object.ExistingWindow(), nullptr) << "subscribing makes the window";
  EXPECT_EQ(::SendMessageW(object.Window(), WM_APP + 1, 0, 0), 42);
  object.UnsubscribeFromOnMessageEvent(taker.Event());
  calls.clear();
  EXPECT_EQ(::SendMessageW(object.Window(), WM_APP + 1, 0, 0), 0);
  EXPECT_TRUE(calls.empty());
}

TEST(WinWindow, DestroyingTheObjectDestroysItsWindow) {
  HWND window = nullptr;
  {
    TtsWinWindow object;
    window = object.Window();
  }
  EXPECT_FALSE(::IsWindow(window));
}

// A thread that owns a transport window and pumps its messages until told to stop; it can
// be held still, as a thread busy elsewhere is.
class TWindowThread {
 public:
  TWindowThread() {
    FThread = std::thread([this] {
      FWindow = FObject->Window();
      FReady.SetEvent();
      test::PumpMessagesUntil([this] {
        if (FHold.Wait(0)) {
          FHeld.SetEvent();
          FResume.Wait(test::kTestDeadlineMs);
        }
        return FStop.Wait(0);
      });
    });
    FReady.Wait(test::kTestDeadlineMs);
  }
  ~TWindowThread() {
    FResume.SetEvent();
    FStop.SetEvent();
    FThread.join();
  }

  std::unique_ptr<TtsWinWindow>& Object() { return FObject; }
  HWND Window() const { return FWindow; }
  void Hold() {
    FHold.SetEvent();
    FHeld.Wait(test::kTestDeadlineMs);
  }
  void Resume() { FResume.SetEvent(); }
  // Has the thread answer what was sent to it meanwhile.
  void Sync() { ::SendMessageTimeoutW(FWindow, WM_NULL, 0, 0, SMTO_NORMAL, test::kTestDeadlineMs, nullptr); }

 private:
  std::unique_ptr<TtsWinWindow> FObject = std::make_unique<TtsWinWindow>();
  HWND FWindow = nullptr;
  unique_event FReady = unique_event::Create(TEventReset::Manual);
  unique_event FHold = unique_event::Create(TEventReset::Manual);
  unique_event FHeld = unique_event::Create(TEventReset::Manual);
  unique_event FResume = unique_event::Create(TEventReset::Manual);
  unique_event FStop = unique_event::Create(TEventReset::Manual);
  std::thread FThread;
};

TEST(WinWindow, AWindowOfAnotherThreadIsDestroyedThereWhenTheObjectGoes) {
  TWindowThread owner;
  ASSERT_TRUE(::IsWindow(owner.Window()));
  EXPECT_FALSE(IsOwnThreadsWindow(owner.Window()));
  owner.Object().reset();
  EXPECT_FALSE(::IsWindow(owner.Window()));
}

TEST(WinWindow, AWindowWhoseThreadDoesNotAnswerIsDetachedBeforeTheObjectGoes) {
  TWindowThread owner;
  std::vector<std::string> calls;
  TRecorder recorder{&calls, "recorder", true};
  owner.Object()->SubscribeToOnMessageEvent(recorder.Event());
  owner.Hold();
  // Waits its time-out for the held thread, then gives the object up.
  owner.Object().reset();
  owner.Resume();
  owner.Sync();
  // Whatever still reaches the window finds no object.
  DWORD_PTR reply = 0;
  if (::IsWindow(owner.Window())) {
    ::SendMessageTimeoutW(owner.Window(), WM_APP + 1, 0, 0, SMTO_NORMAL, test::kTestDeadlineMs, &reply);
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(reply, 0u);
}

TEST(WinWindow, TheDestroyRequestTakesNoWindowOfAnAttachedObject) {
  TtsWinWindow object;
  const HWND window = object.Window();
  const unique_hwnd form(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                                           ::GetModuleHandleW(nullptr), nullptr));
  const UINT request = WindowMessages().DestroyWindowHandle;
  // Another window of the thread, the transport window itself, and a value that names nothing.
  for (const WPARAM target :
       {reinterpret_cast<WPARAM>(form.Get()), reinterpret_cast<WPARAM>(window), WPARAM{0x1234}}) {
    SCOPED_TRACE(target);
    ::SendMessageW(window, request, target, 0);
    EXPECT_TRUE(::IsWindow(form.Get()));
    EXPECT_TRUE(::IsWindow(window));
    EXPECT_EQ(object.ExistingWindow(), window);
  }
}

struct TLostCounter {
  int Lost = 0;
  void Handle(TtsWinWindow&) { ++Lost; }
};

TEST(WinWindow, ShutdownOrAnOutsideDestructionLeavesTheObjectWithoutAWindowAndSaysSo) {
  TtsWinWindow object;
  TLostCounter counter;
  object.SetOnWindowLost(TMethodEvent<TtsWinWindow&>::Bind<&TLostCounter::Handle>(&counter));
  struct Case {
    const char* name;
    UINT message;
  };
  const Case cases[] = {{"shutdown", WindowMessages().Shutdown}, {"close", WM_CLOSE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND window = object.Window();
    const int lostBefore = counter.Lost;
    ::SendMessageW(window, c.message, 0, 0);
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(object.ExistingWindow(), nullptr);
    EXPECT_EQ(counter.Lost, lostBefore + 1);
    EXPECT_NE(object.Window(), nullptr) << "a new window on the next use";
  }
}

TEST(WinWindow, AReleaseByTheObjectIsNoLoss) {
  TLostCounter counter;
  {
    TtsWinWindow object;
    object.SetOnWindowLost(TMethodEvent<TtsWinWindow&>::Bind<&TLostCounter::Handle>(&counter));
    object.Window();
  }
  EXPECT_EQ(counter.Lost, 0);
}

}  // namespace
}  // namespace kw::transport
