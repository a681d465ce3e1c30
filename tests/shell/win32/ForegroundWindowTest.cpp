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
  ::ShowWindow(current.get(), SW_SHOW);
  ::SetForegroundWindow(current.get());
  ASSERT_EQ(::GetForegroundWindow(), current.get());
  ::ShowWindow(wanted.get(), SW_SHOWMINIMIZED);
  ASSERT_TRUE(::IsIconic(wanted.get()));

  ForceForegroundWindow(wanted.get());
  EXPECT_FALSE(::IsIconic(wanted.get()));
  EXPECT_EQ(::GetForegroundWindow(), wanted.get());
}

TEST(ForceForegroundWindow, LeavesTheForegroundAloneForAHandleThatIsNoWindow) {
  const unique_hwnd current = NewTopLevelWindow();
  ::ShowWindow(current.get(), SW_SHOW);
  ::SetForegroundWindow(current.get());
  HWND gone = NewTopLevelWindow().get();
  ForceForegroundWindow(gone);
  ForceForegroundWindow(nullptr);
  EXPECT_EQ(::GetForegroundWindow(), current.get());
}

}  // namespace
}  // namespace kw::shell
