#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "metro_ui/CloseLock.h"
#include "metro_ui/ErrorPanel.h"
#include "metro_ui/MetroMessages.h"

// The rules of the add-account dialog, apart from its window: what each mode shows, the
// checks made before anything is sent, the width of the buttons, and what a Save request's
// reply does to the dialog.
namespace kw::metro_ui {

struct TAddAccountTexts {
  static constexpr std::u16string_view TitleAddAccount = u"Would you like to save account?";
  static constexpr std::u16string_view TitleAddLogin = u"Do you want to add new login for this account?";
  // The change-password mode has no texts of its own in the design; these are ours.
  static constexpr std::u16string_view TitleChangePassword = u"Would you like to save the new password?";
  static constexpr std::u16string_view Save = u"Save";
  static constexpr std::u16string_view Cancel = u"Cancel";
  static constexpr std::u16string_view NotSave = u"Not Save";
  static constexpr std::u16string_view EnterAccountName = u"Enter account name";
  static constexpr std::u16string_view EnterLogin = u"Enter login";
  static constexpr std::u16string_view EnterPassword = u"Enter password";
  static constexpr std::u16string_view AccountNameIsEmpty = u"Account name is empty";
  static constexpr std::u16string_view LoginIsEmpty = u"Login is empty";
  static constexpr std::u16string_view PasswordIsEmpty = u"Password is empty";
  static constexpr std::u16string_view ShowPassword = u"Show password";
};

// Pixels at 96 dots per inch.
struct TAddAccountMeasures {
  static constexpr int ClientWidth = 382;
  static constexpr int AccountRowHeight = 32;
  static constexpr int AccountImageWidth = 33;
  // The account name box starts here, over the image box's right border.
  static constexpr int AccountNameLeft = 32;
  static constexpr int BoxHeight = 32;
  static constexpr int ButtonsHeight = 25;
  static constexpr int MinButtonWidth = 85;
};

// What one mode shows.
struct TAddAccountModeView {
  // The account row holds nothing in the change-password mode and then goes altogether.
  bool AccountRowVisible = true;
  // The editable account name box, or the account name read-only in its place.
  bool AccountNameBoxVisible = false;
  bool AccountNameLabelVisible = false;
  // The image box left of the account name: framed, or transparent without a border.
  bool AccountImageTransparent = true;
  int AccountImageBorderWidth = 0;
  std::u16string_view Title;
  std::u16string_view SaveCaption;
  std::u16string_view CancelCaption;
  // A drop-down arrow on Cancel ("Not Save"); its menu has no entries and never opens.
  bool CancelDropDown = false;

  friend bool operator==(const TAddAccountModeView&, const TAddAccountModeView&) = default;
};

TAddAccountModeView AddAccountModeView(TAddMetroAccountMode AMode);

enum class TAddAccountBox : uint8_t { None, AccountName, Login, Password };

// The box that takes the focus when the dialog is shown: the first of account name, login
// and password that is shown.
TAddAccountBox FirstFocusedBox(TAddMetroAccountMode AMode);

struct TAddAccountValidation {
  bool Passed = true;
  // The box to focus and the error to show when the check failed.
  TAddAccountBox Focus = TAddAccountBox::None;
  std::u16string_view Error;

  friend bool operator==(const TAddAccountValidation&, const TAddAccountValidation&) = default;
};

// The checks in their order; a box is empty only when its text has length zero (spaces are
// content). Only the password's length is asked for: its text stays where it is.
TAddAccountValidation ValidateAddAccount(TAddMetroAccountMode AMode, std::u16string_view AAccountName,
                                         std::u16string_view ALogin, size_t APasswordLength);

struct TAddAccountButtons {
  int SaveWidth = 0;
  int CancelLeft = 0;
  int CancelWidth = 0;

  friend bool operator==(const TAddAccountButtons&, const TAddAccountButtons&) = default;
};

// Save takes half of what the buttons' row leaves after its right margin, rounded toward
// zero, Cancel the rest after the margin; neither is narrower than AMinWidth. All three
// measures at the same dots per inch.
TAddAccountButtons LayoutAddAccountButtons(int ARowWidth, int ASaveRightMargin, int AMinWidth);

enum class TSaveOutcome : uint8_t {
  // Nothing is sent: the check failed, or a request is waiting already.
  NotSent,
  StayOpen,
  Close,
};

// The dialog's state: its mode, its error panel, whether Save can be pressed, and the close
// lock while a Save request waits.
class TAddAccountModel {
 public:
  TAddMetroAccountMode Mode() const { return FMode; }
  void SetMode(TAddMetroAccountMode AValue) { FMode = AValue; }
  TAddAccountModeView View() const { return AddAccountModeView(FMode); }

  TErrorPanel& Error() { return FError; }
  const TErrorPanel& Error() const { return FError; }
  bool SaveEnabled() const { return !FCloseLock.Locked(); }

  // Save pressed: the check, which shows its error or hides the panel. True when the request
  // is to be sent now; Save is disabled until EndSave.
  bool BeginSave(std::u16string_view AAccountName, std::u16string_view ALogin, size_t APasswordLength,
                 TAddAccountValidation& AValidation);
  // The reply, or what stands for it (no handler, an error raised): arFail shows AErrorString
  // (an empty one hides the panel) and keeps the dialog open, unless the user asked to close
  // while the request waited; every other result closes it.
  TSaveOutcome EndSave(TAddMetroAccountResult AResult, std::u16string_view AErrorString);

  // The user's close (Cancel, the close box): true when it may go ahead now.
  bool TryClose() { return FCloseLock.TryClose(); }

 private:
  TAddMetroAccountMode FMode = amAddAccount;
  TErrorPanel FError;
  TCloseLock FCloseLock;
};

}  // namespace kw::metro_ui
