#pragma once

#include <string>
#include <string_view>

#include "metro_ui/AccountRecords.h"
#include "metro_ui/MetroMessages.h"
#include "util/MethodEvent.h"
#include "util/SecureZero.h"
#include "util/Types.h"

// What the notification layer needs of its three dialogs and of the desktop, so that its
// rules run the same against the real windows and against fakes. A dialog belongs to
// itself: it is made by IMetroDialogs, lives until it is closed (by the user, or by the
// layer through Release) and then tells its OnDestroy, after which nobody touches it.
// Everything runs on the thread of the dialogs' windows.
namespace kw::metro_ui {

// The window class of the choose-login dialog: focus that moves to a window of this class
// stays with the dialog.
inline constexpr std::u16string_view ChooseLoginDialogClassName = u"TfrmMetroChooseLogin";

// Ending a dialog as the program does: it frees itself once no event it raises is running
// (at once when none is), and then raises OnDestroy. Unlike a close by the user it asks
// nothing first and raises nothing else. Releasing a dialog that is ending already changes
// nothing.
class IMetroDialog {
 public:
  virtual ~IMetroDialog() = default;
  virtual void Release() = 0;
};

// What the add-account dialog shows and the user may change. The password is wiped when
// the values go.
struct TAddAccountFields {
  TAddAccountFields() = default;
  TAddAccountFields(const TAddAccountFields&) = default;
  TAddAccountFields& operator=(const TAddAccountFields&) = default;
  ~TAddAccountFields() { SecureClear(Password); }

  TAddMetroAccountMode Mode = amAddAccount;
  std::u16string FormID;
  // The account name.
  std::u16string FormName;
  std::u16string Link;
  std::u16string Login;
  std::u16string Password;
};

class IMetroAddAccountDialog : public IMetroDialog {
 public:
  // The user pressed Save: the handler sends the values and gives back the main process's
  // verdict; the dialog stays open on arFail and closes otherwise.
  using TAddAccountEvent = TMethodEvent<IMetroAddAccountDialog&, TAddMetroAccountResult&, std::u16string&>;
  // The user asks to close the dialog; a handler that clears CanClose keeps it open.
  using TCloseQueryEvent = TMethodEvent<IMetroAddAccountDialog&, bool&>;
  using TDestroyEvent = TMethodEvent<IMetroAddAccountDialog&>;

  // Set in the order Mode, FormID, FormName, Link, Login, Password.
  virtual void SetFields(const TAddAccountFields& AFields) = 0;
  // As the user left them.
  virtual TAddAccountFields Fields() const = 0;
  virtual void SetOnAddAccount(TAddAccountEvent AEvent) = 0;
  virtual void SetOnCloseQuery(TCloseQueryEvent AEvent) = 0;
  virtual void SetOnDestroy(TDestroyEvent AEvent) = 0;
  // Shows the dialog, centred on the screen, without waiting for it.
  virtual void Show() = 0;
};

class IMetroChooseLoginDialog : public IMetroDialog {
 public:
  // FormID, the dialog's copy of the account (not to be kept), the chosen login's ID; the
  // dialog closes itself afterwards.
  using TLoginSelectedEvent = TMethodEvent<std::u16string_view, const TMetroAccount&, std::u16string_view>;
  using TDestroyEvent = TMethodEvent<IMetroChooseLoginDialog&>;

  virtual void SetFormID(std::u16string_view AFormID) = 0;
  virtual std::u16string FormID() const = 0;
  // The dialog keeps a copy of its own.
  virtual void SetAccount(const TMetroAccount& AAccount) = 0;
  virtual void SetOnLoginSelected(TLoginSelectedEvent AEvent) = 0;
  virtual void SetOnDestroy(TDestroyEvent AEvent) = 0;
  // Shows the dialog with its left edge 20 pixels left of AControlRect's and its top edge 20
  // pixels below AControlRect's bottom, in screen pixels.
  virtual void Show(const TRect& AControlRect) = 0;
};

class IMetroMasterPasswordDialog : public IMetroDialog {
 public:
  // The user pressed Unlock: the handler sends the password and gives back the verdict; the
  // dialog shows the error text on aprError. The user cannot close it meanwhile.
  using TEnterMasterPasswordEvent =
      TMethodEvent<std::u16string_view, TMetroApplyPasswordResult&, std::u16string&>;
  using TNotifyEvent = TMethodEvent<IMetroMasterPasswordDialog&>;

  virtual void SetOnEnterMasterPassword(TEnterMasterPasswordEvent AEvent) = 0;
  // The user closed the dialog (Cancel, the close box); OnDestroy follows.
  virtual void SetOnUserClosedDialog(TNotifyEvent AEvent) = 0;
  virtual void SetOnDestroy(TNotifyEvent AEvent) = 0;
  // Shows the dialog, or brings it forward again when it is shown.
  virtual void Show() = 0;
};

// Makes the dialogs and reads the desktop. A Create that fails raises its error and leaves
// no dialog behind.
class IMetroDialogs {
 public:
  virtual ~IMetroDialogs() = default;
  virtual IMetroAddAccountDialog& CreateAddAccountDialog() = 0;
  virtual IMetroChooseLoginDialog& CreateChooseLoginDialog() = 0;
  virtual IMetroMasterPasswordDialog& CreateMasterPasswordDialog() = 0;
  // The window class of the foreground window; empty when there is none.
  virtual std::u16string ForegroundWindowClassName() = 0;
};

}  // namespace kw::metro_ui
