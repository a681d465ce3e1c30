#pragma once

#include <string>
#include <string_view>

#include "metro_ui/CloseLock.h"
#include "metro_ui/ErrorPanel.h"
#include "metro_ui/MetroMessages.h"

// The rules of the master-password dialog, apart from its window: the close lock while an
// unlock request waits, and what the reply does to the error panel.
namespace kw::metro_ui {

struct TMasterPasswordTexts {
  static constexpr std::u16string_view Title = u"Unlock Password Manager";
  static constexpr std::u16string_view EnterMasterPassword = u"Enter Master Password";
  static constexpr std::u16string_view ShowPassword = u"Show password";
  static constexpr std::u16string_view Unlock = u"Unlock";
  static constexpr std::u16string_view Cancel = u"Cancel";
};

// Pixels at 96 dots per inch.
struct TMasterPasswordMeasures {
  static constexpr int BoxWidth = 320;
  static constexpr int BoxHeight = 32;
  static constexpr int ButtonsHeight = 25;
  static constexpr int MinButtonWidth = 85;
  static constexpr int ButtonsGap = 8;
};

class TMasterPasswordModel {
 public:
  // False while an unlock request waits for its reply: the user's close is then put off.
  bool CanCloseMasterPasswordDialog() const { return !FCloseLock.Locked(); }
  // Unlock can be pressed again once the reply of the last press is in.
  bool UnlockEnabled() const { return !FCloseLock.Locked(); }

  // Unlock pressed: true when the request is to be sent now; false while one waits.
  bool BeginUnlock() { return FCloseLock.Lock(); }
  // The reply: aprError shows AErrorString (an empty one hides the panel); aprOk and
  // aprFatalError change nothing, the dialog staying open until the main process or the
  // user closes it. True when the user asked to close while the request waited: that close
  // is now to be carried out.
  bool EndUnlock(TMetroApplyPasswordResult AResult, std::u16string_view AErrorString);

  // The user's close (Cancel, the close box, the system's close command): true when it may
  // go ahead now, and the owner is then told that the user closed the dialog.
  bool CloseQuery() { return FCloseLock.TryClose(); }

  TErrorPanel& Error() { return FError; }
  const TErrorPanel& Error() const { return FError; }

 private:
  TCloseLock FCloseLock;
  TErrorPanel FError;
};

}  // namespace kw::metro_ui
