#include "transport/win32/CatalogWindowMessages.h"
#include "transport/win32/WinCatalogDesktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/win32/MessagePump.h"
#include "support/win32/TestExchangeRecords.h"
#include "support/win32/UniqueNames.h"
#include "transport/CatalogClasses.h"
#include "transport/MemoryTransport.h"
#include "transport/win32/ProcessExchangeRecords.h"
#include "util/win32/HandleValue.h"
#include "util/win32/UniqueHandle.h"

namespace kw::transport {
namespace {

const wchar_t* W(const std::u16string& AText) { return reinterpret_cast<const wchar_t*>(AText.c_str()); }

// A hidden window of the test's own that records what it receives; WM_APP signals the
// event named in its record.
class TTestWindow {
 public:
  struct TReceived {
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;
  };

  explicit TTestWindow(HWND AOwner = nullptr, DWORD AStyle = WS_POPUP) {
    static const ATOM windowClass = [] {
      WNDCLASSW info{};
      info.lpfnWndProc = &TTestWindow::WindowProc;
      info.hInstance = ::GetModuleHandleW(nullptr);
      info.lpszClassName = L"kwCatalogTestWindow";
      return ::RegisterClassW(&info);
    }();
    FWindow.Reset(::CreateWindowExW(0, MAKEINTATOM(windowClass), L"", AStyle, 0, 0, 0, 0, AOwner, nullptr,
                                    ::GetModuleHandleW(nullptr), this));
  }

  HWND Get() const { return FWindow.Get(); }
  std::vector<TReceived> Received;
  std::u16string EventToSignal;

 private:
  static LRESULT CALLBACK WindowProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
    if (AMessage == WM_NCCREATE) {
      ::SetWindowLongPtrW(
          AWindow, GWLP_USERDATA,
          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(ALParam)->lpCreateParams));
    }
    auto* self = reinterpret_cast<TTestWindow*>(::GetWindowLongPtrW(AWindow, GWLP_USERDATA));
    if (self && AMessage >= 0xC000) self->Received.push_back({AMessage, AWParam, ALParam});
    if (self && AMessage == WM_APP) unique_event::Open(self->EventToSignal).SetEvent();
    return ::DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
  }

  unique_hwnd FWindow;
};

TEST(CatalogWindowMessages, EightNamesAreRegistered) {
  RegisterCatalogWindowMessages();
  for (const std::u16string_view name : CatalogWindowMessageNames) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(name)));
    const UINT message = CatalogWindowMessage(name);
    EXPECT_GE(message, 0xC000u);
    EXPECT_EQ(message, ::RegisterWindowMessageW(W(std::u16string(name))));
    EXPECT_TRUE(AdmitWindowMessage(message));
  }
  EXPECT_EQ(CatalogWindowMessageNames[5], u"KWM_VirtualKeyboardBalloonHide");
  EXPECT_TRUE(AdmitWindowMessage(WM_COPYDATA));
}

TEST(CatalogWindowMessages, TheHideRequestGoesToTheWindowWithoutArguments) {
  TTestWindow window;
  ASSERT_NE(window.Get(), nullptr);
  EXPECT_TRUE(HideVirtualKeyboardBalloon(window.Get()));
  ASSERT_EQ(window.Received.size(), 1u);
  EXPECT_EQ(window.Received[0].Message, ::RegisterWindowMessageW(L"KWM_VirtualKeyboardBalloonHide"));
  EXPECT_EQ(window.Received[0].WParam, 0u);
  EXPECT_EQ(window.Received[0].LParam, 0);
  EXPECT_FALSE(HideVirtualKeyboardBalloon(nullptr));
}

TEST(CatalogDesktop, TheApplicationWindowIsTheRootOfParentsAndOwners) {
  TTestWindow application;
  TTestWindow owned(application.Get());
  TTestWindow child(owned.Get(), WS_CHILD);
  ASSERT_NE(child.Get(), nullptr);
  EXPECT_EQ(ApplicationWindowOf(child.Get()), application.Get());
  EXPECT_EQ(ApplicationWindowOf(owned.Get()), application.Get());
  EXPECT_EQ(ApplicationWindowOf(application.Get()), application.Get());
  EXPECT_EQ(ApplicationWindowOf(nullptr), nullptr);
  EXPECT_EQ(ApplicationWindowOf(WindowFromUInt32(0x7FFFFFF0)), nullptr);
}

class PasswordAssistantWait : public testing::Test {
 protected:
  const std::u16string FName = kw::test::UniqueObjectName(u"kwPasswordAssistantClosedEvent");
};

TEST_F(PasswordAssistantWait, EndsWhenTheAssistantClosesWhileMessagesAreDispatched) {
  TTestWindow window;
  window.EventToSignal = FName;
  // Handled only inside the wait, which makes the event as it begins.
  ASSERT_TRUE(::PostMessageW(window.Get(), WM_APP, 0, 0));
  EXPECT_TRUE(WaitForPasswordAssistantClosed(kw::test::kTestDeadlineMs, FName));
}

TEST_F(PasswordAssistantWait, AClosingBeforeTheWaitDoesNotCount) {
  const unique_event closed = unique_event::Create(TEventReset::Auto, FName);
  closed.SetEvent();
  EXPECT_FALSE(WaitForPasswordAssistantClosed(0, FName));
}

TEST_F(PasswordAssistantWait, EndsOnQuitAndLeavesTheQuitForTheMessageLoop) {
  ::PostQuitMessage(7);
  EXPECT_FALSE(WaitForPasswordAssistantClosed(kw::test::kTestDeadlineMs, FName));
  MSG message;
  ASSERT_TRUE(::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 7u);
}

TEST_F(PasswordAssistantWait, TheNamedEventIsTheProducts) {
  EXPECT_EQ(PasswordAssistantClosedEventName,
            u"kwPasswordAssistantClosedEvent:{30F0EEE3-429D-4C23-85E6-11F7525F86AE}");
}

// The Windows desktop behind a browser's submit: the keyboard of the browser's application
// window is hidden before the message goes.
TEST(CatalogDesktop, ASubmitHidesTheKeyboardOfTheBrowsersApplicationWindow) {
  InitializeSharedCatalog();
  EXPECT_NE(dynamic_cast<TWinCatalogDesktop*>(&CatalogDesktop().Instance()), nullptr);
  EXPECT_NE(MessageClasses()->GetClassByName(u"TkwmWebBrowserBeforeSubmit"), nullptr);

  const kw::test::TTestExchangeRecords records;
  ASSERT_NE(records.Autofill(), nullptr);
  TTestWindow application;
  TTestWindow browser(application.Get());
  test::TMemoryListener listener;
  test::TMemoryDispatcher dispatcher(listener);
  const UINT hide = ::RegisterWindowMessageW(L"KWM_VirtualKeyboardBalloonHide");

  for (const bool showed : {false, true}) {
    SCOPED_TRACE(showed);
    application.Received.clear();
    records.Autofill()->Info().VirtualKeyboardState().SetIsShowed(showed);
    TkwmWebBrowserBeforeSubmit submit;
    submit.SetDWORD(u"BrowserWnd", HandleToUInt32(browser.Get()));
    EXPECT_TRUE(dispatcher.Dispatch(&submit));
    EXPECT_EQ(submit.ApplicationWindow(), HandleToUInt32(application.Get()));
    EXPECT_EQ(application.Received.size(), showed ? 1u : 0u);
    for (const auto& received : application.Received) EXPECT_EQ(received.Message, hide);
    EXPECT_TRUE(browser.Received.empty());
  }
  CatalogDesktop().Free();
}

}  // namespace
}  // namespace kw::transport
