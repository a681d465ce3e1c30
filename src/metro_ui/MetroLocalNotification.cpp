#include "metro_ui/MetroLocalNotification.h"

#include <utility>

#include "trace/MetroTrace.h"
#include "util/Clock.h"
#include "util/ScopeExit.h"

namespace kw::metro_ui {

namespace {

bool IsEmpty(const TRect& ARect) { return ARect.Right <= ARect.Left || ARect.Bottom <= ARect.Top; }

// For a dialog that is being given up: ending it must not fail the caller.
void ReleaseQuietly(IMetroDialog& ADialog) noexcept {
  try {
    ADialog.Release();
  } catch (...) {
    trace::TraceCurrentException();
  }
}

}  // namespace

TMetroLocalNotification::TMetroLocalNotification(std::unique_ptr<IMetroDialogs> ADialogs)
    : FDialogs(std::move(ADialogs)) {
  if (!FDialogs) throw EMetroNotification(u"The notification layer needs its dialogs");
}

TMetroLocalNotification::~TMetroLocalNotification() {
  // Each dialog is told nothing more of this object, which is going, before it ends.
  if (IMetroChooseLoginDialog* dialog = std::exchange(FChooseLoginDialog, nullptr)) {
    dialog->SetOnLoginSelected({});
    dialog->SetOnDestroy({});
    ReleaseQuietly(*dialog);
  }
  if (IMetroMasterPasswordDialog* dialog = std::exchange(FMasterPasswordDialog, nullptr)) {
    dialog->SetOnEnterMasterPassword({});
    dialog->SetOnUserClosedDialog({});
    dialog->SetOnDestroy({});
    ReleaseQuietly(*dialog);
  }
  if (IMetroAddAccountDialog* dialog = std::exchange(FAddAccountDialog, nullptr)) {
    dialog->SetOnAddAccount({});
    dialog->SetOnDestroy({});
    ReleaseQuietly(*dialog);
  }
}

bool TMetroLocalNotification::ShowChooseLoginDialog(std::u16string_view AFormID,
                                                    const TMetroAccount& AAccount,
                                                    const TRect& AControlRect) {
  const uint32_t now = TickCount();
  // Unsigned, so that the interval holds across the tick count's wrap.
  if (now - FChooseLoginLastTime < ChooseLoginInterval) return false;
  // Also when the dialog is refused below: the next attempt waits its interval.
  FChooseLoginLastTime = now;
  if (IsEmpty(AControlRect) || FAddAccountDialog || FChooseLoginDialog) return false;
  IMetroChooseLoginDialog* dialog = nullptr;
  try {
    dialog = &FDialogs->CreateChooseLoginDialog();
    FChooseLoginDialog = dialog;
    dialog->SetFormID(AFormID);
    dialog->SetAccount(AAccount);
    dialog->SetOnLoginSelected(
        IMetroChooseLoginDialog::TLoginSelectedEvent::Bind<&TMetroLocalNotification::ehLoginSelected>(this));
    dialog->SetOnDestroy(
        IMetroChooseLoginDialog::TDestroyEvent::Bind<&TMetroLocalNotification::ehChooseLoginDialogDestroy>(
            this));
    dialog->Show(AControlRect);
    return true;
  } catch (...) {
    if (dialog) {
      if (FChooseLoginDialog == dialog) FChooseLoginDialog = nullptr;
      ReleaseQuietly(*dialog);
    }
    return false;
  }
}

bool TMetroLocalNotification::DoCloseGUI(std::u16string_view /*AOldFormID*/, std::u16string_view ANewFormID) {
  if (!FChooseLoginDialog) return false;
  // Focus went back to the form the dialog belongs to.
  if (!ANewFormID.empty() && ANewFormID == FChooseLoginDialog->FormID()) return false;
  // The user working in the dialog itself keeps it, unless its form has gone: then it has
  // nothing left to fill.
  const bool gone = AgentForms() && AgentForms()->IsGone(FChooseLoginDialog->FormID());
  if (gone || FDialogs->ForegroundWindowClassName() != ChooseLoginDialogClassName)
    FChooseLoginDialog->Release();
  return true;
}

bool TMetroLocalNotification::DoAddNewAccount(TAddMetroAccountMode AMode, std::u16string_view AFormID,
                                              std::u16string_view ALink, std::u16string_view AName,
                                              std::u16string_view ALogin, std::u16string_view APassword) {
  if (FAddAccountDialog) return false;
  bool result = true;
  KW_METRO_BRACKET(bracket, u"DoAddNewAccount >>", u"DoAddNewAccount <<");
  IMetroAddAccountDialog* dialog = nullptr;
  try {
    dialog = &FDialogs->CreateAddAccountDialog();
    FAddAccountDialog = dialog;
    TAddAccountFields fields;
    fields.Mode = AMode;
    fields.FormID = AFormID;
    fields.FormName = AName;
    fields.Link = ALink;
    fields.Login = ALogin;
    fields.Password = APassword;
    dialog->SetFields(fields);
    dialog->SetOnAddAccount(
        IMetroAddAccountDialog::TAddAccountEvent::Bind<&TMetroLocalNotification::ehAddAccount>(this));
    dialog->SetOnDestroy(
        IMetroAddAccountDialog::TDestroyEvent::Bind<&TMetroLocalNotification::ehAddAccountFormDestroy>(this));
    KW_METRO_TRACE(u"..............Show.............");
    dialog->Show();
    KW_METRO_TRACE(u"...............................");
  } catch (const std::exception& error) {
    result = false;
    KW_METRO_TRACE(u" ---------- !!! EXEPTION !!! ---------");
    KW_METRO_TRACE(u" E: %p", std::string_view(error.what()));
    KW_METRO_TRACE(u" -------------------------------------");
    // A dialog that could not be set up is no dialog the user can use.
    if (dialog) {
      if (FAddAccountDialog == dialog) FAddAccountDialog = nullptr;
      ReleaseQuietly(*dialog);
    }
  }
  return result;
}

bool TMetroLocalNotification::DoShowMasterPasswordDialog() {
  IMetroMasterPasswordDialog* created = nullptr;
  try {
    if (!FMasterPasswordDialog) {
      created = &FDialogs->CreateMasterPasswordDialog();
      FMasterPasswordDialog = created;
      created->SetOnDestroy(IMetroMasterPasswordDialog::TNotifyEvent::Bind<
                            &TMetroLocalNotification::ehMasterPasswordDialogDestroy>(this));
      created->SetOnEnterMasterPassword(IMetroMasterPasswordDialog::TEnterMasterPasswordEvent::Bind<
                                        &TMetroLocalNotification::ehEnterMasterPassword>(this));
      created->SetOnUserClosedDialog(
          IMetroMasterPasswordDialog::TNotifyEvent::Bind<&TMetroLocalNotification::ehUserClosedDialog>(this));
    }
    // Asked open again after a close that still waits for a reply: it stays.
    FMasterPasswordClosePending = false;
    FMasterPasswordDialog->Show();
    return true;
  } catch (...) {
    if (created) {
      if (FMasterPasswordDialog == created) FMasterPasswordDialog = nullptr;
      ReleaseQuietly(*created);
    }
    return false;
  }
}

bool TMetroLocalNotification::DoCloseMasterPasswordDialog() {
  if (!FMasterPasswordDialog) return false;
  if (FUnlockRequests > 0) {
    // The dialog's own request is still waiting: it ends when the reply is in.
    FMasterPasswordClosePending = true;
    return true;
  }
  FMasterPasswordClosePending = false;
  IMetroMasterPasswordDialog* dialog = std::exchange(FMasterPasswordDialog, nullptr);
  dialog->Release();
  return true;
}

void TMetroLocalNotification::ehAddAccount(IMetroAddAccountDialog& /*ADialog*/,
                                           TAddMetroAccountResult& AResult, std::u16string& AErrorString) {
  AErrorString.clear();
  if (!FAddAccountDialog) return;
  // The dialog itself puts off the user's close until the reply is in.
  const TAddAccountFields fields = FAddAccountDialog->Fields();
  SendAddMetroAccount(fields.FormID, fields.Link, fields.FormName, fields.Login, fields.Password, AResult,
                      AErrorString);
}

void TMetroLocalNotification::ehAddAccountFormDestroy(IMetroAddAccountDialog& ADialog) {
  KW_METRO_TRACE(u"!!!!!!!!!!!!!! ehAddAccountFormDestroy !!!!!!!!!!!!!!!!!!");
  if (FAddAccountDialog == &ADialog) FAddAccountDialog = nullptr;
}

void TMetroLocalNotification::ehLoginSelected(std::u16string_view AFormID, const TMetroAccount& AAccount,
                                              std::u16string_view ALoginID) {
  ChooseLoginNotify(AFormID, AAccount, ALoginID);
}

void TMetroLocalNotification::ehChooseLoginDialogDestroy(IMetroChooseLoginDialog& ADialog) {
  KW_METRO_TRACE(u"!!!!!!!!!!!!!! ehChooseLoginDialogDestroy !!!!!!!!!!!!!!!!!!");
  if (FChooseLoginDialog == &ADialog) FChooseLoginDialog = nullptr;
  FChooseLoginLastTime = TickCount();
}

void TMetroLocalNotification::ehEnterMasterPassword(std::u16string_view AMasterPassword,
                                                    TMetroApplyPasswordResult& AResult,
                                                    std::u16string& AErrorString) {
  AErrorString.clear();
  {
    ++FUnlockRequests;
    const auto done = ScopeExit([this]() noexcept { --FUnlockRequests; });
    SendMetroUnlock(AMasterPassword, AResult, AErrorString);
  }
  if (FUnlockRequests == 0 && FMasterPasswordClosePending) DoCloseMasterPasswordDialog();
}

void TMetroLocalNotification::ehUserClosedDialog(IMetroMasterPasswordDialog& /*ADialog*/) {
  FMustOpenMasterPasswordDialog = false;
}

void TMetroLocalNotification::ehMasterPasswordDialogDestroy(IMetroMasterPasswordDialog& ADialog) {
  KW_METRO_TRACE(u"!!!!!!!!!!!!!! ehMasterPasswordDialogDestroy !!!!!!!!!!!!!!!!!!");
  if (FMasterPasswordDialog != &ADialog) return;
  FMasterPasswordDialog = nullptr;
  FMasterPasswordClosePending = false;
}

}  // namespace kw::metro_ui
