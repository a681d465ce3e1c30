// Shows one of the agent's dialogs in one of its states, as the user would see it, for the
// pictures of scripts/screenshots.sh:
//
//   dialog_host.exe STATE [SECONDS]
//
// STATE is one of choose-login-3, choose-login-7, add-account, add-login, change-password,
// add-account-error, master-password, master-password-error. Once the dialog is shown and
// painted, one line "window LEFT TOP RIGHT BOTTOM" (screen pixels) goes to the standard
// output; the program ends after SECONDS (10 unless given), or when the dialog is closed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string_view>

#include "metro_ui/AccountRecords.h"
#include "metro_ui/MetroStyler.h"
#include "metro_ui/win32/AddAccountDialog.h"
#include "metro_ui/win32/ChooseLoginDialog.h"
#include "metro_ui/win32/MasterPasswordDialog.h"

namespace {

using namespace kw::metro_ui;

constexpr const char16_t* SampleLogins[] = {
    u"alice@contoso.com",
    u"bob.smith@contoso.com",
    u"carol.whitfield-longname.for.work@subsidiary.contoso.com",
    u"dave@contoso.com",
    u"erin@contoso.com",
    u"frank@contoso.com",
    u"grace@contoso.com",
};

std::unique_ptr<TMetroAccount> SampleAccount(int ACount) {
  auto account = std::make_unique<TMetroAccount>();
  account->SetID(u"account-1");
  account->SetName(u"Contoso Mail");
  account->SetLink(u"Contoso.Mail_8wekyb3d8bbwe");
  for (int index = 0; index < ACount; ++index) {
    auto login = std::make_unique<TMetroLogin>();
    login->SetID(std::u16string(u"login-") + static_cast<char16_t>(u'1' + index));
    login->SetLogin(SampleLogins[index]);
    login->SetPassword(u"sample");
    account->AddLogin(std::move(login));
  }
  return account;
}

class THost {
 public:
  void ehDestroy(TMetroDialog&) { ::PostQuitMessage(0); }
  TDialogNotifyEvent OnDestroy() { return TDialogNotifyEvent::Bind<&THost::ehDestroy>(this); }
};

// Shows the dialog of AState; null for a state the program does not know.
TMetroDialog* ShowState(std::wstring_view AState, THost& AHost) {
  if (AState == L"choose-login-3" || AState == L"choose-login-7") {
    TfrmMetroChooseLogin* dialog = TfrmMetroChooseLogin::Create();
    dialog->SetOnDestroy(AHost.OnDestroy());
    dialog->SetFormID(u"form-1");
    dialog->SetAccount(*SampleAccount(AState == L"choose-login-3" ? 3 : 7));
    // As below a password box whose bottom-left corner is at 120, 100.
    dialog->Show({120, 68, 520, 100});
    return dialog;
  }
  if (AState == L"add-account" || AState == L"add-login" || AState == L"change-password" ||
      AState == L"add-account-error") {
    TfrmMetroAddAccount* dialog = TfrmMetroAddAccount::Create();
    dialog->SetOnDestroy(AHost.OnDestroy());
    const TAddMetroAccountMode mode = AState == L"add-login"         ? amAddLogin
                                      : AState == L"change-password" ? amChangePassword
                                                                     : amAddAccount;
    dialog->SetMode(mode);
    dialog->SetFormID(u"form-1");
    dialog->SetFormName(u"Contoso Mail");
    dialog->SetLink(u"Contoso.Mail_8wekyb3d8bbwe");
    dialog->SetLogin(AState == L"add-account-error" ? u"" : u"alice@contoso.com");
    dialog->SetPassword(u"correct horse");
    dialog->Show();
    // Save with the login box empty: the dialog's own check answers.
    if (AState == L"add-account-error")
      ::SendMessageW(::GetDlgItem(dialog->Handle(), TfrmMetroAddAccount::IdSave), BM_CLICK, 0, 0);
    return dialog;
  }
  if (AState == L"master-password" || AState == L"master-password-error") {
    TfrmMetroMasterPasswordDialog* dialog = TfrmMetroMasterPasswordDialog::Create();
    dialog->SetOnDestroy(AHost.OnDestroy());
    if (AState == L"master-password-error") dialog->SetErrorString(u"The master password is not correct.");
    dialog->Show();
    return dialog;
  }
  return nullptr;
}

}  // namespace

int wmain(int AArgumentCount, wchar_t** AArguments) {
  if (AArgumentCount < 2) {
    std::fprintf(stderr, "usage: dialog_host STATE [SECONDS]\n");
    return 64;
  }
  const UINT seconds = AArgumentCount > 2 ? static_cast<UINT>(std::wcstoul(AArguments[2], nullptr, 10)) : 10;
  RegisterKWMetroStyler();
  THost host;
  TMetroDialog* dialog = ShowState(AArguments[1], host);
  if (!dialog) {
    std::fprintf(stderr, "unknown state\n");
    return 64;
  }
  // Everything painted before the picture is taken.
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  RECT window{};
  ::GetWindowRect(dialog->Handle(), &window);
  std::printf("window %ld %ld %ld %ld\n", window.left, window.top, window.right, window.bottom);
  std::fflush(stdout);
  ::SetTimer(nullptr, 0, seconds * 1000, nullptr);
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER && !message.hwnd) break;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}
