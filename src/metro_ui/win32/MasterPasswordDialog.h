#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "metro_ui/MasterPasswordModel.h"
#include "metro_ui/MetroMessages.h"
#include "metro_ui/win32/MetroDialog.h"
#include "metro_ui/win32/MetroEditFrame.h"
#include "metro_ui/win32/MetroLook.h"
#include "util/MethodEvent.h"
#include "util/win32/UniqueHandle.h"

// The master-password dialog: asks for the master password to unlock the password database,
// hands it to its owner through OnEnterMasterPassword (the owner sends it to the main
// process and returns the verdict) and shows the main process's error text for a wrong
// one. It stays open after the reply: the main process closes it (the owner's Free), or the
// user does (Cancel, the close box), which OnUserClosedDialog reports.
//
// Its owner (the notification layer) uses it so:
//
//   FMasterPasswordDialog = TfrmMetroMasterPasswordDialog::Create();
//   FMasterPasswordDialog->SetOnDestroy(TDialogNotifyEvent::Bind<&T::ehMasterPasswordDialogDestroy>(this));
//   FMasterPasswordDialog->SetOnEnterMasterPassword(
//       TMetroEnterMasterPasswordEvent::Bind<&T::ehEnterMasterPassword>(this));
//   FMasterPasswordDialog->SetOnUserClosedDialog(TDialogNotifyEvent::Bind<&T::ehUserClosedDialog>(this));
//   FMasterPasswordDialog->Show();               // again later: shown and brought forward
//
// The pointer does not own the dialog (see TMetroDialog): ehMasterPasswordDialogDestroy
// clears it. While an unlock request waits, the user's close is put off until the reply is
// in, and so is the owner's Free(), which frees it without raising OnUserClosedDialog.
//
// Unlike the other two it has the system's dialog frame; like them it stays in the topmost
// band, as it is opened over a full-screen application.
namespace kw::metro_ui {

// AMasterPassword (the caller's, wiped after the call), AResult (out), AErrorString (out).
using TMetroEnterMasterPasswordEvent =
    TMethodEvent<std::u16string_view, TMetroApplyPasswordResult&, std::u16string&>;

class TfrmMetroMasterPasswordDialog final : public TMetroDialog {
 public:
  static constexpr const wchar_t* WindowClassName = L"TfrmMetroMasterPasswordDialog";
  static constexpr int IdTitle = 101;
  static constexpr int IdPassword = 102;
  static constexpr int IdShowPassword = 103;
  static constexpr int IdError = 104;
  static constexpr int IdUnlock = 105;
  static constexpr int IdCancel = IDCANCEL;

  // A hidden dialog with an empty box and no error. Raises EOSError.
  static TfrmMetroMasterPasswordDialog* Create() { return MakeDialog<TfrmMetroMasterPasswordDialog>(); }

  const std::u16string& ErrorString() const { return FModel.Error().Text(); }
  void SetErrorString(std::u16string_view AValue);
  void SetOnEnterMasterPassword(TMetroEnterMasterPasswordEvent AEvent) { FOnEnterMasterPassword = AEvent; }
  void SetOnUserClosedDialog(TDialogNotifyEvent AEvent) { FOnUserClosedDialog = AEvent; }

  // Centred on the screen the first time; shown and brought forward, the box focused.
  void Show();
  bool CanCloseMasterPasswordDialog() const { return FModel.CanCloseMasterPasswordDialog(); }

 private:
  friend class TMetroDialog;
  TfrmMetroMasterPasswordDialog() = default;

  TWindowSettings WindowSettings() const override;
  void FormCreate() override;
  void DpiChanged() override;
  bool FormCloseQuery() override;
  void FormDestroy() noexcept override;
  bool Command(int AId, int ACode, HWND AControl) override;
  bool DrawItem(const DRAWITEMSTRUCT& AItem) override;
  void Paint(HDC ADC) override;
  HBRUSH ControlBrush(HWND AControl, HDC ADC) override;
  int DefaultButtonId() const override { return IdUnlock; }

  void btnUnlockClick();
  void btnCancelClick() { Close(); }
  void ApplyError();
  void LayOut();

  TMetroEnterMasterPasswordEvent FOnEnterMasterPassword;
  TDialogNotifyEvent FOnUserClosedDialog;
  TMasterPasswordModel FModel;

  HWND FTitle = nullptr;
  std::unique_ptr<TframeMetroEditControl> FPasswordBox;
  HWND FError = nullptr;
  HWND FUnlock = nullptr;
  HWND FCancel = nullptr;
  RECT FErrorPanel{};
  bool FPlaced = false;
  TDialogFonts FFonts;
  unique_hbrush FEditBrush;
};

}  // namespace kw::metro_ui
