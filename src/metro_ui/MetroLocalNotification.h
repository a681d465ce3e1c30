#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "metro_ui/MetroDialogs.h"
#include "metro_ui/MetroNotification.h"

namespace kw::metro_ui {

// The notification layer that asks the user in this process's own dialogs, at most one of
// each kind at a time. The dialogs belong to themselves; a field names a dialog exactly
// while it exists, cleared by the dialog's destroy event.
//
// A dialog whose request waits for the main process's reply is never ended under it: a
// close asked for meanwhile (by the main process, by the user, or by the focus moving on)
// is carried out once the reply is in.
class TMetroLocalNotification : public TMetroNotification {
 public:
  // How long after a choose-login attempt, or after a choose-login dialog ended, no new
  // choose-login dialog opens.
  static constexpr uint32_t ChooseLoginInterval = 2000;

  // ADialogs must not be null.
  explicit TMetroLocalNotification(std::unique_ptr<IMetroDialogs> ADialogs);
  // Ends the open dialogs: choose-login, then master-password, then add-account.
  ~TMetroLocalNotification() override;

  IMetroAddAccountDialog* AddAccountDialog() const { return FAddAccountDialog; }
  IMetroMasterPasswordDialog* MasterPasswordDialog() const { return FMasterPasswordDialog; }
  IMetroChooseLoginDialog* ChooseLoginDialog() const { return FChooseLoginDialog; }

 protected:
  bool DoAddNewAccount(TAddMetroAccountMode AMode, std::u16string_view AFormID, std::u16string_view ALink,
                       std::u16string_view AName, std::u16string_view ALogin,
                       std::u16string_view APassword) override;
  bool ShowChooseLoginDialog(std::u16string_view AFormID, const TMetroAccount& AAccount,
                             const TRect& AControlRect) override;
  bool DoCloseGUI(std::u16string_view AOldFormID, std::u16string_view ANewFormID) override;
  bool DoShowMasterPasswordDialog() override;
  bool DoCloseMasterPasswordDialog() override;

 private:
  void ehAddAccount(IMetroAddAccountDialog& ADialog, TAddMetroAccountResult& AResult,
                    std::u16string& AErrorString);
  void ehAddAccountCloseQuery(IMetroAddAccountDialog& ADialog, bool& ACanClose);
  void ehAddAccountFormDestroy(IMetroAddAccountDialog& ADialog);
  void ehLoginSelected(std::u16string_view AFormID, const TMetroAccount& AAccount,
                       std::u16string_view ALoginID);
  void ehChooseLoginDialogDestroy(IMetroChooseLoginDialog& ADialog);
  void ehEnterMasterPassword(std::u16string_view AMasterPassword, TMetroApplyPasswordResult& AResult,
                             std::u16string& AErrorString);
  void ehUserClosedDialog(IMetroMasterPasswordDialog& ADialog);
  void ehMasterPasswordDialogDestroy(IMetroMasterPasswordDialog& ADialog);

  std::unique_ptr<IMetroDialogs> FDialogs;
  IMetroAddAccountDialog* FAddAccountDialog = nullptr;
  IMetroMasterPasswordDialog* FMasterPasswordDialog = nullptr;
  IMetroChooseLoginDialog* FChooseLoginDialog = nullptr;
  // The tick count of the last choose-login attempt or of the last choose-login dialog's end.
  uint32_t FChooseLoginLastTime = 0;
  // Requests of the dialog waiting for their replies, and whether the dialog is to end once
  // the last of them is in.
  int FAddAccountRequests = 0;
  bool FAddAccountClosePending = false;
  int FUnlockRequests = 0;
  bool FMasterPasswordClosePending = false;
};

}  // namespace kw::metro_ui
