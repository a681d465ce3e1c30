#include "metro_ui/MetroNotification.h"

#include "trace/MetroTrace.h"
#include "util/ScopeExit.h"

namespace kw::metro_ui {

namespace {

TRegisteredSingleton<TMetroNotification, EMetroNotification>& Instance() {
  static TRegisteredSingleton<TMetroNotification, EMetroNotification> instance(
      u"MetroNotification class not specified");
  return instance;
}

}  // namespace

TMetroNotification::~TMetroNotification() { UnsubscribeCommands(); }

bool TMetroNotification::AddNewAccount(TAddMetroAccountMode AMode, std::u16string_view AFormID,
                                       std::u16string_view ALink, std::u16string_view AName,
                                       std::u16string_view ALogin, std::u16string_view APassword) {
  FMustOpenMasterPasswordDialog = true;
  return DoAddNewAccount(AMode, AFormID, ALink, AName, ALogin, APassword);
}

bool TMetroNotification::ChooseLogin(std::u16string_view AFormID, const TMetroAccount& AAccount,
                                     const TRect& AControlRect, std::u16string_view ALoginID) {
  FMustOpenMasterPasswordDialog = true;
  bool result = false;
  if (AAccount.LoginsCount() <= 0) return result;
  KW_METRO_TRACE(u"ChooseLogin >>");
  const auto closing =
      ScopeExit([&result]() noexcept { KW_METRO_TRACE(u"ChooseLogin << Result: %p", result); });
  const TMetroLogin* login = nullptr;
  if (!ALoginID.empty() && AAccount.FindLogin(ALoginID, login)) {
    result = true;
    ChooseLoginNotify(AFormID, AAccount, ALoginID);
  } else if (AAccount.LoginsCount() == 1) {
    // The account's choice, which need not be its only login.
    ChooseLoginNotify(AFormID, AAccount, AAccount.AutoSubmitLoginID());
  } else {
    result = ShowChooseLoginDialog(AFormID, AAccount, AControlRect);
  }
  return result;
}

bool TMetroNotification::CloseGUI(std::u16string_view AOldFormID, std::u16string_view ANewFormID) {
  return DoCloseGUI(AOldFormID, ANewFormID);
}

bool TMetroNotification::ShowMasterPasswordDialog(bool AShow) {
  if (!AShow) return DoCloseMasterPasswordDialog();
  return FMustOpenMasterPasswordDialog && DoShowMasterPasswordDialog();
}

void TMetroNotification::ChooseLoginNotify(std::u16string_view AFormID, const TMetroAccount& AAccount,
                                           std::u16string_view ALoginID) {
  KW_METRO_BRACKET(bracket, u"ChooseLoginNotify >>", u"ChooseLoginNotify <<");
  TkwmFill fill;
  fill.SetID(AFormID);
  fill.SetLink(AAccount.Link());
  // Whatever the account says: the user chose this login for this form.
  fill.SetAutoSubmit(true);
  const TMetroLogin* login = nullptr;
  if (!AAccount.FindLogin(ALoginID, login)) {
    KW_METRO_TRACE(u"not AAccount.FindLogin");
    return;
  }
  fill.SetLogin(login->Login());
  fill.SetPassword(login->Password());
  // The fill goes to this process's agent only, never through a window another process
  // could reach.
  const std::unique_ptr<transport::TtsCustomDispatcher> dispatcher =
      FCreateOwnProcessDispatcher ? FCreateOwnProcessDispatcher() : nullptr;
  KW_METRO_TRACE(u"GetCurrentProcessId: %p, Login: [%p]", FOwnProcessId, login->Login());
  const bool dispatched = dispatcher && dispatcher->Dispatch(&fill);
  KW_METRO_TRACE(u"DispatchResult: %p", dispatched);
}

void TMetroNotification::SendAddMetroAccount(std::u16string_view AFormID, std::u16string_view ALink,
                                             std::u16string_view AName, std::u16string_view ALogin,
                                             std::u16string_view APassword, TAddMetroAccountResult& AResult,
                                             std::u16string& AErrorString) {
  AErrorString.clear();
  AResult = arFail;
  TkwmAddMetroAccount request;
  request.SetID(AFormID);
  request.SetLink(ALink);
  request.SetName(AName);
  request.SetLogin(ALogin);
  request.SetPassword(APassword);
  // The mode stays untouched and so does not travel. The result goes out as a failure: a
  // reply that sets one brings it back changed, and one that sets none leaves the failure
  // rather than the default, which reads as arOk.
  request.SetAddMetroAccountResult(arFail);
  try {
    if (!FMainProcess || !FMainProcess->Dispatch(&request)) return;
    AResult = request.AddMetroAccountResult();
    AErrorString = request.AddMetroAccountErrorString();
  } catch (...) {
    // A dispatch that failed with an error failed all the same; the dialog goes on.
    trace::TraceCurrentException();
    AResult = arFail;
    AErrorString.clear();
  }
}

void TMetroNotification::SendMetroUnlock(std::u16string_view APassword, TMetroApplyPasswordResult& AResult,
                                         std::u16string& AErrorString) {
  AErrorString.clear();
  AResult = aprFatalError;
  try {
    TkwmMetroUnlockMessage request;
    request.SetPassword(APassword);
    // As for the add-account request: the default would read as aprOk.
    request.SetApplyPasswordResult(aprFatalError);
    if (!FMainProcess || !FMainProcess->Dispatch(&request)) return;
    AResult = request.ApplyPasswordResult();
    AErrorString = request.ErrorString();
  } catch (...) {
    trace::TraceCurrentException();
    AResult = aprFatalError;
    AErrorString.clear();
  }
}

void SetMetroNotificationClass(TMetroNotificationClass AClass) { Instance().SetClass(AClass); }

TMetroNotification& MetroNotification() { return Instance().Instance(); }

void FreeMetroNotification() { Instance().Free(); }

}  // namespace kw::metro_ui
