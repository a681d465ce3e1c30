#include "metro_ui/AddAccountModel.h"

namespace kw::metro_ui {

TAddAccountModeView AddAccountModeView(TAddMetroAccountMode AMode) {
  TAddAccountModeView view;
  view.AccountRowVisible = AMode != amChangePassword;
  view.AccountNameBoxVisible = AMode == amAddAccount;
  view.AccountNameLabelVisible = AMode == amAddLogin;
  view.AccountImageTransparent = AMode != amAddAccount;
  view.AccountImageBorderWidth = AMode == amAddAccount ? 1 : 0;
  view.SaveCaption = TAddAccountTexts::Save;
  switch (AMode) {
    case amAddAccount:
      view.Title = TAddAccountTexts::TitleAddAccount;
      view.CancelCaption = TAddAccountTexts::NotSave;
      view.CancelDropDown = true;
      break;
    case amAddLogin:
      view.Title = TAddAccountTexts::TitleAddLogin;
      view.CancelCaption = TAddAccountTexts::Cancel;
      break;
    case amChangePassword:
      view.Title = TAddAccountTexts::TitleChangePassword;
      view.CancelCaption = TAddAccountTexts::Cancel;
      break;
  }
  return view;
}

TAddAccountBox FirstFocusedBox(TAddMetroAccountMode AMode) {
  return AMode == amAddAccount ? TAddAccountBox::AccountName : TAddAccountBox::Login;
}

TAddAccountValidation ValidateAddAccount(TAddMetroAccountMode AMode, std::u16string_view AAccountName,
                                         std::u16string_view ALogin, size_t APasswordLength) {
  if (AMode == amAddAccount && AAccountName.empty())
    return {false, TAddAccountBox::AccountName, TAddAccountTexts::AccountNameIsEmpty};
  if ((AMode == amAddAccount || AMode == amAddLogin) && ALogin.empty())
    return {false, TAddAccountBox::Login, TAddAccountTexts::LoginIsEmpty};
  if (APasswordLength == 0) return {false, TAddAccountBox::Password, TAddAccountTexts::PasswordIsEmpty};
  return {};
}

TAddAccountButtons LayoutAddAccountButtons(int ARowWidth, int ASaveRightMargin, int AMinWidth) {
  TAddAccountButtons buttons;
  buttons.SaveWidth = (ARowWidth - ASaveRightMargin) / 2;
  if (buttons.SaveWidth < AMinWidth) buttons.SaveWidth = AMinWidth;
  buttons.CancelLeft = buttons.SaveWidth + ASaveRightMargin;
  buttons.CancelWidth = ARowWidth - buttons.CancelLeft;
  if (buttons.CancelWidth < AMinWidth) buttons.CancelWidth = AMinWidth;
  return buttons;
}

bool TAddAccountModel::BeginSave(std::u16string_view AAccountName, std::u16string_view ALogin,
                                 size_t APasswordLength, TAddAccountValidation& AValidation) {
  if (FCloseLock.Locked()) return false;
  AValidation = ValidateAddAccount(FMode, AAccountName, ALogin, APasswordLength);
  FError.SetText(AValidation.Error);
  if (!AValidation.Passed) return false;
  FCloseLock.Lock();
  return true;
}

TSaveOutcome TAddAccountModel::EndSave(TAddMetroAccountResult AResult, std::u16string_view AErrorString) {
  FCloseLock.Unlock();
  const bool closeAsked = FCloseLock.TakePendingClose();
  if (AResult != arFail || closeAsked) return TSaveOutcome::Close;
  FError.SetText(AErrorString);
  return TSaveOutcome::StayOpen;
}

}  // namespace kw::metro_ui
