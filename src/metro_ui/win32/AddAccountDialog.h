#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "metro_ui/AddAccountModel.h"
#include "metro_ui/MetroMessages.h"
#include "metro_ui/win32/MetroEditFrame.h"
#include "metro_ui/win32/MetroForm.h"
#include "metro_ui/win32/MetroLook.h"
#include "util/MethodEvent.h"
#include "util/win32/UniqueHandle.h"

// The add-account dialog: offers to save credentials typed into a Metro application as a
// new account, a new login of an account, or a login's new password. It checks the boxes,
// hands the values to its owner through OnAddAccount (the owner sends the request and waits
// for the main process's reply) and closes unless the reply is arFail.
//
// Its owner (the notification layer) uses it so:
//
//   FAddAccountDialog = TfrmMetroAddAccount::Create();
//   FAddAccountDialog->SetMode(Mode);            // then FormID, FormName, Link, Login, Password
//   FAddAccountDialog->SetOnAddAccount(TAddAccountEvent::Bind<&T::ehAddAccount>(this));
//   FAddAccountDialog->SetOnDestroy(TDialogNotifyEvent::Bind<&T::ehAddAccountFormDestroy>(this));
//   FAddAccountDialog->Show();                   // centred, not waited for
//
// The pointer does not own the dialog (see TMetroDialog): ehAddAccountFormDestroy clears
// it. While a Save request waits, Cancel and the close box are put off until the reply is
// in, and Free() is carried out then.
namespace kw::metro_ui {

class TfrmMetroAddAccount;

// AForm, AResult (out), AErrorString (out).
using TAddAccountEvent = TMethodEvent<const TfrmMetroAddAccount&, TAddMetroAccountResult&, std::u16string&>;

class TfrmMetroAddAccount final : public TkwCustomMetroForm {
 public:
  static constexpr const wchar_t* WindowClassName = L"TfrmMetroAddAccount";
  static constexpr int IdTitle = 101;
  static constexpr int IdAccountName = 102;
  static constexpr int IdAccountNameLabel = 103;
  static constexpr int IdLogin = 104;
  static constexpr int IdPassword = 105;
  static constexpr int IdShowPassword = 106;
  static constexpr int IdError = 107;
  static constexpr int IdSave = 108;
  // Escape presses Cancel.
  static constexpr int IdCancel = IDCANCEL;

  // A hidden dialog in mode amAddAccount. Raises EOSError.
  static TfrmMetroAddAccount* Create() { return MakeDialog<TfrmMetroAddAccount>(); }

  TAddMetroAccountMode Mode() const { return FModel.Mode(); }
  void SetMode(TAddMetroAccountMode AValue);
  const std::u16string& FormID() const { return FFormID; }
  void SetFormID(std::u16string_view AValue) { FFormID = AValue; }
  const std::u16string& Link() const { return FLink; }
  void SetLink(std::u16string_view AValue) { FLink = AValue; }
  // The account name: the box's text, which the read-only label shows too.
  std::u16string AccountName() const;
  void SetAccountName(std::u16string_view AValue);
  std::u16string FormName() const { return AccountName(); }
  void SetFormName(std::u16string_view AValue) { SetAccountName(AValue); }
  std::u16string Login() const;
  void SetLogin(std::u16string_view AValue);
  // The caller wipes what it reads (ClearOnExit); the text is never traced.
  std::u16string Password() const;
  void SetPassword(std::u16string_view AValue);
  const std::u16string& ErrorString() const { return FModel.Error().Text(); }
  void SetErrorString(std::u16string_view AValue);
  void SetOnAddAccount(TAddAccountEvent AEvent) { FOnAddAccount = AEvent; }

  // Centres the dialog on the screen, shows it and focuses the first box shown.
  void Show();
  bool SaveEnabled() const { return FModel.SaveEnabled(); }

 private:
  friend class TMetroDialog;
  TfrmMetroAddAccount() = default;

  TWindowSettings WindowSettings() const override { return MetroWindowSettings(WindowClassName); }
  void FormCreate() override;
  void DpiChanged() override;
  bool FormCloseQuery() override { return FModel.TryClose(); }
  void FormDestroy() noexcept override;
  bool Command(int AId, int ACode, HWND AControl) override;
  bool DrawItem(const DRAWITEMSTRUCT& AItem) override;
  void Paint(HDC ADC) override;
  HBRUSH ControlBrush(HWND AControl, HDC ADC) override;
  int DefaultButtonId() const override { return IdSave; }

  void btnSave__Click();
  void btnCancel__Click() { Close(); }
  void ApplyMode();
  void ApplyError();
  void FocusBox(TAddAccountBox ABox);
  void LayOut();

  TAddAccountModel FModel;
  std::u16string FFormID;
  TAddAccountEvent FOnAddAccount;
  std::u16string FLink;

  HWND FTitle = nullptr;
  std::unique_ptr<TframeMetroEditControl> FAccountNameBox;
  HWND FAccountNameLabel = nullptr;
  std::unique_ptr<TframeMetroEditControl> FLoginBox;
  std::unique_ptr<TframeMetroEditControl> FPasswordBox;
  HWND FError = nullptr;
  HWND FSave = nullptr;
  HWND FCancel = nullptr;
  RECT FAccountImage{};
  RECT FErrorPanel{};
  TDialogFonts FFonts;
  unique_hbrush FEditBrush;
};

}  // namespace kw::metro_ui
