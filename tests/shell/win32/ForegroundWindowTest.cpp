#include "shell/win32/ForegroundWindow.h"

#include <gtest/gtest.h>

#include "util/win32/UniqueHandle.h"

namespace kw::shell {
namespace {

unique_hwnd NewTopLevelWindow() {
  return unique_hwnd(::CreateWindowExW(0, L"STATIC", L"window", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                       nullptr, ::GetModuleHandleW(nullptr), nullptr));
}

TEST(ForceForegroundWindow, RestoresAMinimisedWindowAndMakesItTheForegroundWindow) {
  const unique_hwnd current = NewTopLevelWindow();
  const unique_hwnd wanted = NewTopLevelWindow();
  ::ShowWindow(current.Get(), SW_SHOW);
  ::SetForegroundWindow(current.Get());
  ASSERT_EQ(::GetForegroundWindow(), current.Get());
  ::ShowWindow(wanted.Get(), SW_SHOWMINIMIZED);
  ASSERT_TRUE(::IsIconic(wanted.Get()));

  ForceForegroundWindow(wanted.Get());
  EXPECT_FALSE(::IsIconic(wanted.Get()));
  EXPECT_EQ(::GetForegroundWindow(), wanted.Get());
}

TEST(ForceForegroundWindow, LeavesTheForegroundAloneForAHandleThatIsNoWindow) {
  const unique_hwnd current = NewTopLevelWindow();
  ::ShowWindow(current.Get(), SW_SHOW);
  ::SetForegroundWindow(current.Get());
  HWND gone = NewTopLevelWindow().Get();
  ForceForegroundWindow(gone);
  ForceForegroundWindow(nullptr);
  EXPECT_EQ(::GetForegroundWindow(), current.Get());
}

}  // namespace
}  // namespace kw::shell
