// The notification layer's dialogs as this program's real windows under Wine: the contract
// the fakes hold, worked through the windows' controls, and what only the windows do.
#include "metro_ui/win32/WindowDialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "metro_ui/MetroStyler.h"
#include "metro_ui/NotificationContract.h"
#include "metro_ui/win32/AddAccountDialog.h"
#include "metro_ui/win32/ChooseLoginDialog.h"
#include "metro_ui/win32/DialogTestSupport.h"
#include "metro_ui/win32/LoginItemFrame.h"
#include "metro_ui/win32/MasterPasswordDialog.h"

namespace kw::metro_ui::test {
namespace {

// A window of this process that is none of the dialogs, standing in for another application.
class TOtherApplication {
 public:
  static constexpr const wchar_t* ClassName = L"KwOtherApplication";

  TOtherApplication() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = ClassName;
    ::RegisterClassExW(&windowClass);
    FWindow = ::CreateWindowExW(0, ClassName, L"Other", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                                nullptr, ::GetModuleHandleW(nullptr), nullptr);
  }
  ~TOtherApplication() { ::DestroyWindow(FWindow); }
  TOtherApplication(const TOtherApplication&) = delete;
  TOtherApplication& operator=(const TOtherApplication&) = delete;

  HWND Window() const { return FWindow; }

 private:
  HWND FWindow = nullptr;
};

// This process's visible window of that class; null when there is none.
HWND ShownDialog(const wchar_t* AClassName) {
  for (HWND window = ::FindWindowExW(nullptr, nullptr, AClassName, nullptr); window;
       window = ::FindWindowExW(nullptr, window, AClassName, nullptr)) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process == ::GetCurrentProcessId() && ::IsWindowVisible(window)) return window;
  }
  return nullptr;
}

HWND Control(const wchar_t* AClassName, int AId) { return ::GetDlgItem(ShownDialog(AClassName), AId); }

// Works the windows through their controls, as a user's clicks and typing reach them: each
// action runs at once on this thread, and what the windows post to themselves (a closed
// dialog's release) is taken when the test settles.
class TWindowUser {
 public:
  TWindowUser() { RegisterKWMetroStyler(); }

  std::unique_ptr<IMetroDialogs> MakeDialogs() { return std::make_unique<TMetroWindowDialogs>(); }

  void PressLaunch(int32_t AIndex) {
    const HWND row = ::GetDlgItem(
        Control(TfrmMetroChooseLogin::WindowClassName, TfrmMetroChooseLogin::IdLogins), AIndex + 1);
    Click(::GetDlgItem(row, TframeLoginItem::IdLaunch));
  }
  void CloseChooseLogin() {
    ::SendMessageW(ShownDialog(TfrmMetroChooseLogin::WindowClassName), WM_CLOSE, 0, 0);
  }
  void FocusChooseLogin() { ::SetForegroundWindow(ShownDialog(TfrmMetroChooseLogin::WindowClassName)); }
  void FocusAnotherApplication() { ::SetForegroundWindow(FOther.Window()); }
  void EnterMasterPassword(std::u16string_view APassword) {
    using TForm = TfrmMetroMasterPasswordDialog;
    Type(Control(TForm::WindowClassName, TForm::IdPassword), APassword);
    Click(Control(TForm::WindowClassName, TForm::IdUnlock));
  }
  void CloseMasterPassword() {
    using TForm = TfrmMetroMasterPasswordDialog;
    Click(Control(TForm::WindowClassName, TForm::IdCancel));
  }
  std::u16string MasterPasswordError() {
    using TForm = TfrmMetroMasterPasswordDialog;
    return Text(Control(TForm::WindowClassName, TForm::IdError));
  }
  void TypeLogin(std::u16string_view ALogin) {
    Type(Control(TfrmMetroAddAccount::WindowClassName, TfrmMetroAddAccount::IdLogin), ALogin);
  }
  void PressSave() { Click(Control(TfrmMetroAddAccount::WindowClassName, TfrmMetroAddAccount::IdSave)); }
  void CloseAddAccount() {
    Click(Control(TfrmMetroAddAccount::WindowClassName, TfrmMetroAddAccount::IdCancel));
  }
  bool Shown(TDialogKind AKind) const {
    switch (AKind) {
      case TDialogKind::ChooseLogin:
        return ShownDialog(TfrmMetroChooseLogin::WindowClassName) != nullptr;
      case TDialogKind::AddAccount:
        return ShownDialog(TfrmMetroAddAccount::WindowClassName) != nullptr;
      case TDialogKind::MasterPassword:
        return ShownDialog(TfrmMetroMasterPasswordDialog::WindowClassName) != nullptr;
    }
    return false;
  }
  void Settle() { Pump(); }

 private:
  TOtherApplication FOther;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Windows, NotificationContract, TWindowUser);

// The windows themselves, without the layer: what each dialog shows and hands back.
class WindowDialogs : public testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterKWMetroStyler(); }
  ~WindowDialogs() override { Pump(); }

 public:
  void ehDestroyed(IMetroAddAccountDialog&) { ++FDestroyed; }

 protected:
  TMetroWindowDialogs FDialogs;
  int FDestroyed = 0;
};

TEST_F(WindowDialogs, TheAddAccountDialogShowsTheFieldsInItsBoxesAndGivesBackWhatTheUserChanged) {
  IMetroAddAccountDialog& dialog = FDialogs.CreateAddAccountDialog();
  TAddAccountFields fields;
  fields.Mode = amAddLogin;
  fields.FormID = u"42.7";
  fields.FormName = u"Mail";
  fields.Link = u"C:\\Apps\\Mail.exe";
  fields.Login = u"erin";
  fields.Password = u"typed-pw";
  dialog.SetFields(fields);
  dialog.Show();
  using TForm = TfrmMetroAddAccount;
  EXPECT_EQ(Text(Control(TForm::WindowClassName, TForm::IdTitle)),
            u"Do you want to add new login for this account?");
  EXPECT_EQ(Text(Control(TForm::WindowClassName, TForm::IdAccountNameLabel)), u"Mail");
  EXPECT_EQ(Text(Control(TForm::WindowClassName, TForm::IdLogin)), u"erin");
  EXPECT_EQ(::GetFocus(), Control(TForm::WindowClassName, TForm::IdLogin));

  Type(Control(TForm::WindowClassName, TForm::IdLogin), u"erin.new");
  Type(Control(TForm::WindowClassName, TForm::IdPassword), u"new-pw");
  const TAddAccountFields left = dialog.Fields();
  EXPECT_EQ(left.Mode, amAddLogin);
  EXPECT_EQ(left.FormID, u"42.7");
  EXPECT_EQ(left.FormName, u"Mail");
  EXPECT_EQ(left.Link, u"C:\\Apps\\Mail.exe");
  EXPECT_EQ(left.Login, u"erin.new");
  EXPECT_EQ(left.Password, u"new-pw");
  dialog.Release();
}

TEST_F(WindowDialogs, TheChooseLoginDialogAppearsBelowThePasswordBoxAndIsTheClassTheLayerLooksFor) {
  IMetroChooseLoginDialog& dialog = FDialogs.CreateChooseLoginDialog();
  dialog.SetFormID(u"42.7");
  dialog.SetAccount(*MakeAccount({u"acc", u"app://mail", u"Mail", u"", false, {{u"L1", u"alice", u"pw"}}}));
  dialog.Show({500, 280, 800, 300});
  EXPECT_EQ(dialog.FormID(), u"42.7");
  const RECT placed = WindowRect(ShownDialog(TfrmMetroChooseLogin::WindowClassName));
  EXPECT_EQ(placed.left, 480);
  EXPECT_EQ(placed.top, 320);
  EXPECT_EQ(FDialogs.ForegroundWindowClassName(), ChooseLoginDialogClassName);
  TOtherApplication other;
  ::SetForegroundWindow(other.Window());
  EXPECT_EQ(FDialogs.ForegroundWindowClassName(), u"KwOtherApplication");
  dialog.Release();
  EXPECT_FALSE(ShownDialog(TfrmMetroChooseLogin::WindowClassName));
}

TEST_F(WindowDialogs, AWindowDestroyedByAnotherHandEndsTheDialogForTheLayer) {
  IMetroAddAccountDialog& dialog = FDialogs.CreateAddAccountDialog();
  dialog.SetOnDestroy(IMetroAddAccountDialog::TDestroyEvent::Bind<&WindowDialogs::ehDestroyed>(this));
  dialog.Show();
  ::DestroyWindow(ShownDialog(TfrmMetroAddAccount::WindowClassName));
  EXPECT_EQ(FDestroyed, 1);
}

TEST(WindowDialogsOwner, ADialogLeftWhenItsOwnerGoesEndsWithoutCallingIt) {
  RegisterKWMetroStyler();
  struct TWatch {
    void ehDestroyed(IMetroAddAccountDialog&) { ++Destroyed; }
    int Destroyed = 0;
  } watch;
  auto dialogs = std::make_unique<TMetroWindowDialogs>();
  IMetroAddAccountDialog& dialog = dialogs->CreateAddAccountDialog();
  dialog.SetOnDestroy(IMetroAddAccountDialog::TDestroyEvent::Bind<&TWatch::ehDestroyed>(&watch));
  dialog.Show();
  dialogs.reset();
  Click(Control(TfrmMetroAddAccount::WindowClassName, TfrmMetroAddAccount::IdCancel));
  Pump();
  EXPECT_FALSE(ShownDialog(TfrmMetroAddAccount::WindowClassName));
  EXPECT_EQ(watch.Destroyed, 0);
}

}  // namespace
}  // namespace kw::metro_ui::test
