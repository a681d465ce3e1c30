#include "util/win32/WaitForEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/win32/MessagePump.h"
#include "util/win32/UniqueHandle.h"

namespace kw {
namespace {

// A window of the calling thread that counts what it is sent or posted, and on its first
// message signals an event, as a peer's answer arriving during the wait would.
class TCountingWindow {
 public:
  explicit TCountingWindow(HANDLE ASignalOnFirst = nullptr) : FSignal(ASignalOnFirst) {
    FWindow.Reset(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr));
    ::SetWindowLongPtrW(FWindow.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(FWindow.Get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc));
  }
  HWND Window() const { return FWindow.Get(); }
  int Count() const { return FCount; }

 private:
  static LRESULT CALLBACK Proc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
    auto* self = reinterpret_cast<TCountingWindow*>(::GetWindowLongPtrW(AWindow, GWLP_USERDATA));
    if (AMessage == WM_APP) {
      if (self->FCount++ == 0 && self->FSignal) ::SetEvent(self->FSignal);
      return 0;
    }
    return ::DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
  }

  unique_hwnd FWindow;
  HANDLE FSignal;
  int FCount = 0;
};

void DrainQueue() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
}

TEST(WaitForEvent, ANullEventIsNeverSignalled) {
  EXPECT_FALSE(WaitForEvent(nullptr, 0, false));
  EXPECT_FALSE(WaitForEvent(nullptr, 0, true));
}

TEST(WaitForEvent, ReportsWhetherTheEventCameBeforeTheTimeOut) {
  for (const bool pump : {false, true}) {
    SCOPED_TRACE(pump);
    const unique_event event = unique_event::Create(TEventReset::Auto);
    EXPECT_FALSE(WaitForEvent(event.Get(), 0, pump));
    event.SetEvent();
    EXPECT_TRUE(WaitForEvent(event.Get(), test::kTestDeadlineMs, pump));
    // Auto-reset: the successful wait took the signal.
    EXPECT_FALSE(WaitForEvent(event.Get(), 0, pump));
  }
}

TEST(WaitForEvent, DispatchesEveryQueuedMessageWhileItWaits) {
  const unique_event event = unique_event::Create(TEventReset::Manual);
  TCountingWindow window(event.Get());
  for (int i = 0; i < 5; ++i) ::PostMessageW(window.Window(), WM_APP, 0, 0);
  EXPECT_TRUE(WaitForEvent(event.Get(), test::kTestDeadlineMs, true));
  EXPECT_EQ(window.Count(), 5) << "all five were queued when the wait woke";
}

TEST(WaitForEvent, WithoutPumpingLeavesTheQueueAlone) {
  const unique_event event = unique_event::Create(TEventReset::Manual);
  TCountingWindow window;
  ::PostMessageW(window.Window(), WM_APP, 0, 0);
  EXPECT_FALSE(WaitForEvent(event.Get(), 0, false));
  EXPECT_EQ(window.Count(), 0);
  DrainQueue();
}

TEST(WaitForEvent, AnswersMessagesSentFromAnotherThreadWhileItWaits) {
  const unique_event event = unique_event::Create(TEventReset::Manual);
  TCountingWindow window;
  std::thread sender([&] {
    ::SendMessageW(window.Window(), WM_APP, 0, 0);
    event.SetEvent();
  });
  EXPECT_TRUE(WaitForEvent(event.Get(), test::kTestDeadlineMs, true));
  sender.join();
  EXPECT_EQ(window.Count(), 1);
}

TEST(WaitForEvent, MessagesThatKeepComingDoNotHoldItPastItsDeadline) {
  const unique_event event = unique_event::Create(TEventReset::Manual);
  const unique_event stop = unique_event::Create(TEventReset::Manual);
  TCountingWindow window;
  std::atomic<bool> floodOver{false};
  // Floods for far longer than the wait may take, then gives up, so that a wait that
  // never ends fails here instead of hanging.
  std::thread flood([&] {
    const ULONGLONG end = ::GetTickCount64() + test::kTestDeadlineMs;
    while (!stop.Wait(0) && ::GetTickCount64() < end) ::SendMessageW(window.Window(), WM_APP, 0, 0);
    floodOver = true;
  });
  EXPECT_FALSE(WaitForEvent(event.Get(), 200, true));
  EXPECT_FALSE(floodOver.load()) << "the wait outlasted the flood";
  stop.SetEvent();
  // The flood may be blocked in a send to this thread.
  test::PumpMessagesUntil([&] { return floodOver.load(); });
  flood.join();
  EXPECT_GT(window.Count(), 0);
}

TEST(WaitForEvent, AQuitMessageEndsTheWaitAndStaysForTheThreadsLoop) {
  const unique_event event = unique_event::Create(TEventReset::Manual);
  ::PostQuitMessage(7);
  EXPECT_FALSE(WaitForEvent(event.Get(), test::kTestDeadlineMs, true));
  MSG message;
  ASSERT_TRUE(::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 7u);
}

}  // namespace
}  // namespace kw
