#include "shell/win32/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/win32/MessagePump.h"

namespace kw::shell {
namespace {

// A message-only window of the calling thread that counts what it is sent and posted.
class TCountingWindow {
 public:
  TCountingWindow() {
    FWindow = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    FOldProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(FWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TCountingWindow::Proc)));
  }
  ~TCountingWindow() {
    ::SetWindowLongPtrW(FWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FOldProc));
    ::DestroyWindow(FWindow);
  }
  HWND Handle() const { return FWindow; }
  int Received() const { return FReceived; }

 private:
  static LRESULT CALLBACK Proc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
    auto* self = reinterpret_cast<TCountingWindow*>(::GetWindowLongPtrW(AWindow, GWLP_USERDATA));
    if (AMessage == WM_APP) {
      ++self->FReceived;
      return 1;
    }
    return ::CallWindowProcW(self->FOldProc, AWindow, AMessage, AWParam, ALParam);
  }

  HWND FWindow = nullptr;
  WNDPROC FOldProc = nullptr;
  int FReceived = 0;
};

bool QuitQueued(int& AExitCode) {
  MSG message;
  if (!::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return false;
  AExitCode = static_cast<int>(message.wParam);
  return true;
}

TEST(MessagePump, DispatchesWhatIsPostedAndSentAndKeepsTheQuitForTheLoopItWasMeantFor) {
  TCountingWindow window;
  int exitCode = 0;
  {
    TMessagePump pump;
    ::PostMessageW(window.Handle(), WM_APP, 0, 0);
    ::PostQuitMessage(7);
    ::PostMessageW(window.Handle(), WM_APP, 0, 0);
    pump(0);
    EXPECT_EQ(window.Received(), 2);
    EXPECT_FALSE(QuitQueued(exitCode)) << "held while the pump lives";

    // Another thread's send is answered during the wait.
    LRESULT answer = 0;
    std::thread sender([&] { answer = ::SendMessageW(window.Handle(), WM_APP, 0, 0); });
    const ULONGLONG deadline = ::GetTickCount64() + kw::test::kTestDeadlineMs;
    while (window.Received() < 3 && ::GetTickCount64() < deadline) pump(10);
    sender.join();
    EXPECT_EQ(answer, 1);
  }
  ASSERT_TRUE(QuitQueued(exitCode));
  EXPECT_EQ(exitCode, 7);
}

TEST(MessagePump, WithoutAQuitLeavesNoneBehind) {
  int exitCode = 0;
  {
    TMessagePump pump;
    pump(0);
  }
  EXPECT_FALSE(QuitQueued(exitCode));
}

TEST(MessageLoop, RunsUntilTheQuitAndReturnsItsExitCode) {
  TCountingWindow window;
  ::PostMessageW(window.Handle(), WM_APP, 0, 0);
  ::PostQuitMessage(3);
  EXPECT_EQ(RunMessageLoop(), 3);
  EXPECT_EQ(window.Received(), 1);
}

}  // namespace
}  // namespace kw::shell
