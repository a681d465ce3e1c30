#include "metro_ui/NotificationFakes.h"

#include <gtest/gtest.h>

#include "util/Exceptions.h"

namespace kw::metro_ui::test {

void TFakeDialogBase::Check(const char* ACall) const {
  if (FEnded) ADD_FAILURE() << FKind << ": " << ACall << " on a dialog that has ended";
}

void TFakeDialogBase::DoRelease() {
  Check("Release");
  if (FEnded) return;
  if (FInEvent > 0) {
    FReleasePending = true;
    return;
  }
  End();
}

void TFakeDialogBase::Raise(const std::function<void()>& AEvent) {
  ++FInEvent;
  try {
    AEvent();
  } catch (...) {
    --FInEvent;
    throw;
  }
  --FInEvent;
  if (FInEvent == 0 && FReleasePending) End();
}

void TFakeDialogBase::End() {
  if (FEnded) return;
  FEnded = true;
  Note("ended");
  RaiseDestroy();
}

void TFakeAddAccountDialog::SetFields(const TAddAccountFields& AFields) {
  Check("SetFields");
  Values = AFields;
}

TAddAccountFields TFakeAddAccountDialog::Fields() const {
  Check("Fields");
  return Values;
}

void TFakeAddAccountDialog::Show() {
  Check("Show");
  if (FailShow) throw Exception(u"the dialog cannot be shown");
  ++FShown;
  Note("shown");
}

TAddMetroAccountResult TFakeAddAccountDialog::PressSave(std::u16string* AErrorString) {
  Check("PressSave");
  TAddMetroAccountResult result = arFail;
  std::u16string error;
  Raise([&] {
    if (FOnAddAccount) FOnAddAccount(*this, result, error);
  });
  if (AErrorString) *AErrorString = error;
  // A Save that succeeded closes the dialog; one that failed keeps it open with the error.
  if (result != arFail && !Ended()) End();
  return result;
}

bool TFakeAddAccountDialog::UserClose() {
  Check("UserClose");
  bool canClose = true;
  if (FOnCloseQuery) FOnCloseQuery(*this, canClose);
  if (canClose) End();
  return canClose;
}

void TFakeChooseLoginDialog::SetFormID(std::u16string_view AFormID) {
  Check("SetFormID");
  Form = AFormID;
}

std::u16string TFakeChooseLoginDialog::FormID() const {
  Check("FormID");
  return Form;
}

void TFakeChooseLoginDialog::SetAccount(const TMetroAccount& AAccount) {
  Check("SetAccount");
  if (FailSetAccount) throw Exception(u"no rows for this account");
  Account = AAccount.Clone();
}

void TFakeChooseLoginDialog::Show(const TRect& AControlRect) {
  Check("Show");
  ShownAt = AControlRect;
  ++FShown;
  Note("shown");
}

void TFakeChooseLoginDialog::PressLaunch(int32_t AIndex) {
  Check("PressLaunch");
  const std::u16string id = Account->Logins(AIndex).ID();
  Raise([&] {
    if (FOnLoginSelected) FOnLoginSelected(Form, *Account, id);
  });
  End();
}

void TFakeChooseLoginDialog::UserClose() {
  Check("UserClose");
  End();
}

void TFakeMasterPasswordDialog::Show() {
  Check("Show");
  ++FShown;
  Note("shown");
}

TMetroApplyPasswordResult TFakeMasterPasswordDialog::PressUnlock(std::u16string_view APassword) {
  Check("PressUnlock");
  TMetroApplyPasswordResult result = aprFatalError;
  std::u16string error;
  FCanClose = false;
  Raise([&] {
    if (FOnEnterMasterPassword) FOnEnterMasterPassword(APassword, result, error);
  });
  FCanClose = true;
  if (result == aprError && !Ended()) ErrorShown = error;
  return result;
}

bool TFakeMasterPasswordDialog::UserClose() {
  Check("UserClose");
  if (!FCanClose) return false;
  if (FOnUserClosedDialog) FOnUserClosedDialog(*this);
  End();
  return true;
}

IMetroAddAccountDialog& TFakeDialogs::CreateAddAccountDialog() {
  if (FailCreate) throw Exception(u"no dialog today");
  AddAccount.push_back(std::make_unique<TFakeAddAccountDialog>(Journal));
  Journal->push_back("add-account made");
  return *AddAccount.back();
}

IMetroChooseLoginDialog& TFakeDialogs::CreateChooseLoginDialog() {
  if (FailCreate) throw Exception(u"no dialog today");
  ChooseLogin.push_back(std::make_unique<TFakeChooseLoginDialog>(Journal));
  ChooseLogin.back()->FailSetAccount = FailSetAccount;
  Journal->push_back("choose-login made");
  return *ChooseLogin.back();
}

IMetroMasterPasswordDialog& TFakeDialogs::CreateMasterPasswordDialog() {
  if (FailCreate) throw Exception(u"no dialog today");
  MasterPassword.push_back(std::make_unique<TFakeMasterPasswordDialog>(Journal));
  Journal->push_back("master-password made");
  return *MasterPassword.back();
}

TFakeAddAccountDialog* TFakeDialogs::LastAddAccount() const {
  return AddAccount.empty() ? nullptr : AddAccount.back().get();
}

TFakeChooseLoginDialog* TFakeDialogs::LastChooseLogin() const {
  return ChooseLogin.empty() ? nullptr : ChooseLogin.back().get();
}

TFakeMasterPasswordDialog* TFakeDialogs::LastMasterPassword() const {
  return MasterPassword.empty() ? nullptr : MasterPassword.back().get();
}

TFakeMainProcess::TFakeMainProcess() {
  RegisterMetroMessages();
  FListener.Subscribe<TkwmAddMetroAccount>(
      transport::TtsMessageEvent<TkwmAddMetroAccount>::Bind<&TFakeMainProcess::ehAddAccount>(this));
  FListener.Subscribe<TkwmMetroUnlockMessage>(
      transport::TtsMessageEvent<TkwmMetroUnlockMessage>::Bind<&TFakeMainProcess::ehUnlock>(this));
}

TFakeMainProcess::~TFakeMainProcess() { FListener.UnsubscribeAll(); }

void TFakeMainProcess::ehAddAccount(TkwmAddMetroAccount& AMessage) {
  ++AddAccountRequests;
  LastLogin = AMessage.Login();
  if (OnAddAccount) OnAddAccount(AMessage);
}

void TFakeMainProcess::ehUnlock(TkwmMetroUnlockMessage& AMessage) {
  ++UnlockRequests;
  LastPassword = AMessage.Password();
  if (OnUnlock) OnUnlock(AMessage);
}

TFakeAgent::TFakeAgent() {
  RegisterMetroMessages();
  FListener.Subscribe<TkwmFill>(transport::TtsMessageEvent<TkwmFill>::Bind<&TFakeAgent::ehFill>(this));
}

TFakeAgent::~TFakeAgent() { FListener.UnsubscribeAll(); }

TOwnProcessDispatcherFactory TFakeAgent::Factory() {
  return [this]() -> std::unique_ptr<transport::TtsCustomDispatcher> {
    ++DispatchersMade;
    return std::make_unique<transport::test::TMemoryDispatcher>(FListener);
  };
}

void TFakeAgent::ehFill(TkwmFill& AMessage) {
  Fills.push_back({AMessage.ID(), AMessage.Link(), AMessage.Name(), AMessage.Login(), AMessage.Password(),
                   AMessage.AutoSubmit()});
}

}  // namespace kw::metro_ui::test
