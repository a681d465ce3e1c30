#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "metro_ui/AccountRecords.h"
#include "metro_ui/win32/LoginItemFrame.h"
#include "metro_ui/win32/LoginScrollBox.h"
#include "metro_ui/win32/MetroForm.h"
#include "util/MethodEvent.h"
#include "util/Types.h"
#include "util/win32/UniqueHandle.h"

// The choose-login dialog: opened just below a detected form's password box, it shows the
// account's name and one row per login; Launch on a row reports that login and closes the
// dialog.
//
// Its owner (the notification layer) uses it so:
//
//   FChooseLoginDialog = TfrmMetroChooseLogin::Create();
//   FChooseLoginDialog->SetFormID(FormID);
//   FChooseLoginDialog->SetAccount(AAccount);   // the dialog keeps a copy
//   FChooseLoginDialog->SetOnLoginSelected(TLoginSelectedEvent::Bind<&T::ehLoginSelected>(this));
//   FChooseLoginDialog->SetOnDestroy(TDialogNotifyEvent::Bind<&T::ehChooseLoginDialogDestroy>(this));
//   FChooseLoginDialog->Show(AControlRect);
//
// and ends it with Close() when the focus moves elsewhere (its window class, for the
// foreground check, is WindowClassName), or Free(). The pointer does not own the dialog
// (see TMetroDialog): ehChooseLoginDialogDestroy clears it.
namespace kw::metro_ui {

// AFormID, AAccount (the dialog's copy, not to be kept), ALoginID.
using TLoginSelectedEvent = TMethodEvent<std::u16string_view, const TMetroAccount&, std::u16string_view>;

class TfrmMetroChooseLogin final : public TkwCustomMetroForm {
 public:
  static constexpr const wchar_t* WindowClassName = L"TfrmMetroChooseLogin";
  static constexpr int IdAccountName = 101;
  static constexpr int IdLogins = 102;

  // A hidden dialog without an account. Raises EOSError.
  static TfrmMetroChooseLogin* Create() { return MakeDialog<TfrmMetroChooseLogin>(); }

  // Null until an account is set.
  const TMetroAccount* Account() const { return FAccount.get(); }
  // Keeps a copy of AValue (the caller keeps its own) and makes one row per login, in order.
  // Not while OnLoginSelected runs, whose row it would free.
  void SetAccount(const TMetroAccount& AValue);
  const std::u16string& FormID() const { return FFormID; }
  void SetFormID(std::u16string_view AValue) { FFormID = AValue; }
  void SetOnLoginSelected(TLoginSelectedEvent AEvent) { FOnLoginSelected = AEvent; }

  // Puts the dialog's corner 20 pixels left of the password box's left edge and 20 below its
  // bottom edge (screen pixels; 20 at 96 dots per inch), then shows it.
  void Show(const TRect& AControlRect);
  // Raises OnLoginSelected with the form, the dialog's account and ALogin's ID, then closes.
  void LoginSelected(const TMetroLogin& ALogin);

  HWND LoginsBox() const { return FLoginsBox->Handle(); }
  HWND AccountNameLabel() const { return FAccountName; }
  TMetroLoginList& MetroLoginList() { return *FMetroLoginList; }

 private:
  friend class TMetroDialog;
  TfrmMetroChooseLogin() = default;

  TWindowSettings WindowSettings() const override { return MetroWindowSettings(WindowClassName); }
  void FormCreate() override;
  void DpiChanged() override;
  bool Command(int AId, int ACode, HWND AControl) override;
  bool DrawItem(const DRAWITEMSTRUCT& AItem) override;
  void Paint(HDC ADC) override;
  void LayOut();

  TLoginSelectedEvent FOnLoginSelected;
  // Before the list: the rows go first, then the logins they show.
  std::unique_ptr<TMetroAccount> FAccount;
  std::u16string FFormID;
  std::unique_ptr<TLoginScrollBox> FLoginsBox;
  std::unique_ptr<TMetroLoginList> FMetroLoginList;
  HWND FAccountName = nullptr;
  RECT FContent{};
  bool FSelecting = false;
  unique_hfont FAccountFont;
  unique_hfont FRowFont;
};

}  // namespace kw::metro_ui
