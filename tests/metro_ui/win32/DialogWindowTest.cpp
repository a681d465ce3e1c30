// What every dialog does as a window under Wine: it stays in the topmost band without
// taking the focus, it gives every control an accessible name and role, and opening and
// closing it leaves no GDI or USER object behind.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "metro_ui/AccountValues.h"
#include "metro_ui/MetroStyler.h"
#include "metro_ui/win32/AddAccountDialog.h"
#include "metro_ui/win32/ChooseLoginDialog.h"
#include "metro_ui/win32/DialogTestSupport.h"
#include "metro_ui/win32/KeyboardNavigation.h"
#include "metro_ui/win32/MasterPasswordDialog.h"
#include "util/win32/ComTypes.h"
#include "util/win32/UniqueHandle.h"

namespace kw::metro_ui {
namespace {

struct TKind {
  const char* Name;
  std::function<TMetroDialog*(test::TDialogWatch&)> Open;
};

TMetroDialog* OpenChooseLogin(test::TDialogWatch& AWatch) {
  TfrmMetroChooseLogin* dialog = AWatch.Watch(TfrmMetroChooseLogin::Create());
  dialog->SetAccount(*test::MakeAccount(
      {u"acc", u"app", u"Mail", u"", false, {{u"L1", u"alice", u"p1"}, {u"L2", u"bob", u"p2"}}}));
  dialog->Show({200, 100, 400, 130});
  return dialog;
}

TMetroDialog* OpenAddAccount(test::TDialogWatch& AWatch) {
  TfrmMetroAddAccount* dialog = AWatch.Watch(TfrmMetroAddAccount::Create());
  dialog->SetMode(amAddAccount);
  dialog->SetFormName(u"Mail");
  dialog->SetLogin(u"alice");
  dialog->SetPassword(u"secret");
  dialog->SetErrorString(u"shown");
  dialog->Show();
  return dialog;
}

TMetroDialog* OpenMasterPassword(test::TDialogWatch& AWatch) {
  TfrmMetroMasterPasswordDialog* dialog = AWatch.Watch(TfrmMetroMasterPasswordDialog::Create());
  dialog->SetErrorString(u"shown");
  dialog->Show();
  return dialog;
}

const TKind Kinds[] = {
    {"choose-login", OpenChooseLogin},
    {"add-account", OpenAddAccount},
    {"master-password", OpenMasterPassword},
};

class DialogWindow : public testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterKWMetroStyler(); }
  // The accessible objects are handed out through COM.
  TComInitialization FCom{COINIT_MULTITHREADED};
  test::TDialogWatch FWatch;
  test::TFreeAtEnd FFree{FWatch};
};

// Whether AUpper is above ALower in the window manager's order.
bool Above(HWND AUpper, HWND ALower) {
  for (HWND window = ::GetWindow(AUpper, GW_HWNDNEXT); window; window = ::GetWindow(window, GW_HWNDNEXT)) {
    if (window == ALower) return true;
  }
  return false;
}

TEST_F(DialogWindow, ADialogCoveredByAnotherTopmostWindowComesBackOnTopWhenItIsMoved) {
  for (const TKind& kind : Kinds) {
    SCOPED_TRACE(kind.Name);
    TMetroDialog* dialog = kind.Open(FWatch);
    test::Pump();
    const RECT rect = test::WindowRect(dialog->Handle());
    unique_hwnd other(::CreateWindowExW(WS_EX_TOPMOST, L"Static", L"other", WS_POPUP | WS_VISIBLE, rect.left,
                                        rect.top, 300, 200, nullptr, nullptr, nullptr, nullptr));
    ::SetWindowPos(other.Get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetActiveWindow(other.Get());
    test::Pump();
    ASSERT_TRUE(Above(other.Get(), dialog->Handle()));
    ASSERT_EQ(::GetActiveWindow(), other.Get());

    ::SetWindowPos(dialog->Handle(), nullptr, rect.left + 10, rect.top + 10, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    test::Pump();
    EXPECT_TRUE(Above(dialog->Handle(), other.Get()));
    EXPECT_NE(::GetWindowLongW(dialog->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(::GetActiveWindow(), other.Get()) << "the focus stays where it was";
    dialog->Free();
  }
}

struct TAccessible {
  std::u16string Name;
  LONG Role = 0;
  LONG State = 0;
  HRESULT Value = S_OK;
};

TAccessible AccessibleOf(HWND AWindow) {
  TAccessible result;
  TComPtr<IAccessible> accessible;
  if (::AccessibleObjectFromWindow(AWindow, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   accessible.PutVoid()) != S_OK) {
    return result;
  }
  TBstr name;
  if (accessible->get_accName(SelfChild(), name.Put()) == S_OK) result.Name = name.Text();
  TVariant role, state;
  if (accessible->get_accRole(SelfChild(), role.Put()) == S_OK) result.Role = role.Get().lVal;
  if (accessible->get_accState(SelfChild(), state.Put()) == S_OK) result.State = state.Get().lVal;
  TBstr value;
  result.Value = accessible->get_accValue(SelfChild(), value.Put());
  value.Wipe();
  return result;
}

BOOL CALLBACK CollectChild(HWND AWindow, LPARAM AParam) {
  if (::IsWindowVisible(AWindow)) reinterpret_cast<std::vector<HWND>*>(AParam)->push_back(AWindow);
  return TRUE;
}

LONG ExpectedRole(HWND AWindow) {
  wchar_t name[64] = {};
  ::GetClassNameW(AWindow, name, 64);
  const std::wstring cls(name);
  if (cls == L"Button") return ROLE_SYSTEM_PUSHBUTTON;
  if (cls == L"Edit") return ROLE_SYSTEM_TEXT;
  if (cls == L"Static") return ROLE_SYSTEM_STATICTEXT;
  if (cls == L"TframeLoginItem") return ROLE_SYSTEM_LISTITEM;
  if (cls == L"TkwLoginScrollBox") return ROLE_SYSTEM_LIST;
  return -1;
}

TEST_F(DialogWindow, EveryControlHasAnAccessibleNameAndItsRole) {
  const std::vector<std::u16string> names[] = {
      {u"Close", u"Mail", u"Logins", u"alice", u"alice", u"Launch", u"bob", u"bob", u"Launch"},
      {u"Close", u"Would you like to save account?", u"Enter account name", u"Enter login", u"Enter password",
       u"Show password", u"shown", u"Save", u"Not Save"},
      {u"Unlock Password Manager", u"Enter Master Password", u"Show password", u"shown", u"Unlock",
       u"Cancel"},
  };
  for (size_t index = 0; index < std::size(Kinds); ++index) {
    const TKind& kind = Kinds[index];
    SCOPED_TRACE(kind.Name);
    TMetroDialog* dialog = kind.Open(FWatch);
    test::Pump();
    std::vector<HWND> controls;
    ::EnumChildWindows(dialog->Handle(), CollectChild, reinterpret_cast<LPARAM>(&controls));
    std::vector<std::u16string> found;
    for (HWND control : controls) {
      const TAccessible accessible = AccessibleOf(control);
      SCOPED_TRACE(testing::PrintToString(accessible.Name));
      EXPECT_FALSE(accessible.Name.empty());
      EXPECT_EQ(accessible.Role, ExpectedRole(control));
      found.push_back(accessible.Name);
      if (::GetWindowLongW(control, GWL_STYLE) & ES_PASSWORD) {
        EXPECT_NE(accessible.State & STATE_SYSTEM_PROTECTED, 0);
        EXPECT_EQ(accessible.Value, E_ACCESSDENIED) << "a password box hands out no value";
      }
    }
    std::sort(found.begin(), found.end());
    std::vector<std::u16string> expected = names[index];
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    dialog->Free();
  }
}

TEST_F(DialogWindow, AHundredOpenAndCloseCyclesLeaveTheGdiAndUserObjectsAsTheyWere) {
  for (const TKind& kind : Kinds) {
    SCOPED_TRACE(kind.Name);
    // One cycle first: what is made once per process (classes, cached fonts) is made then.
    kind.Open(FWatch)->Close();
    ASSERT_TRUE(FWatch.WaitUntilGone());
    const test::TGuiObjects before = test::ProcessGuiObjects();
    test::TGuiObjects open;
    for (int cycle = 0; cycle < 100; ++cycle) {
      TMetroDialog* dialog = kind.Open(FWatch);
      test::Pump();
      if (cycle == 0) open = test::ProcessGuiObjects();
      if (cycle % 2) {
        dialog->Close();
        ASSERT_TRUE(FWatch.WaitUntilGone());
      } else {
        dialog->Free();
        ASSERT_FALSE(FWatch.Alive());
      }
    }
    test::Pump();
    EXPECT_EQ(test::ProcessGuiObjects(), before);
    EXPECT_GT(open.User, before.User) << "the count sees an open dialog";
    EXPECT_GT(open.Gdi, before.Gdi);
    EXPECT_FALSE(DialogKeyboardHooked());
  }
}

}  // namespace
}  // namespace kw::metro_ui
