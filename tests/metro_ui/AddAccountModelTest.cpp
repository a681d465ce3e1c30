#include "metro_ui/AddAccountModel.h"

#include <gtest/gtest.h>

#include <string>

namespace kw::metro_ui {
namespace {

using TTexts = TAddAccountTexts;

TEST(AddAccountModes, EachModeShowsItsRowsTitleAndCaptions) {
  struct Case {
    TAddMetroAccountMode Mode;
    TAddAccountModeView View;
  };
  const Case cases[] = {
      {amAddAccount,
       {true, true, false, false, 1, TTexts::TitleAddAccount, TTexts::Save, TTexts::NotSave, true}},
      {amAddLogin, {true, false, true, true, 0, TTexts::TitleAddLogin, TTexts::Save, TTexts::Cancel, false}},
      {amChangePassword,
       {false, false, false, true, 0, TTexts::TitleChangePassword, TTexts::Save, TTexts::Cancel, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Mode));
    EXPECT_EQ(AddAccountModeView(c.Mode), c.View);
  }
}

TEST(AddAccountModes, TheFirstShownBoxTakesTheFocus) {
  EXPECT_EQ(FirstFocusedBox(amAddAccount), TAddAccountBox::AccountName);
  EXPECT_EQ(FirstFocusedBox(amAddLogin), TAddAccountBox::Login);
  EXPECT_EQ(FirstFocusedBox(amChangePassword), TAddAccountBox::Login);
}

TEST(AddAccountValidation, ChecksInOrderAndCountsOnlyLengthZeroAsEmpty) {
  struct Case {
    const char* Name;
    TAddMetroAccountMode Mode;
    std::u16string_view AccountName, Login;
    size_t PasswordLength;
    TAddAccountValidation Expected;
  };
  const TAddAccountValidation passed{};
  const TAddAccountValidation noName{false, TAddAccountBox::AccountName, TTexts::AccountNameIsEmpty};
  const TAddAccountValidation noLogin{false, TAddAccountBox::Login, TTexts::LoginIsEmpty};
  const TAddAccountValidation noPassword{false, TAddAccountBox::Password, TTexts::PasswordIsEmpty};
  const Case cases[] = {
      {"add account, everything empty", amAddAccount, u"", u"", 0, noName},
      {"add account, name only", amAddAccount, u"Mail", u"", 0, noLogin},
      {"add account, no password", amAddAccount, u"Mail", u"bob", 0, noPassword},
      {"add account, complete", amAddAccount, u"Mail", u"bob", 3, passed},
      {"a password of one space", amAddAccount, u"Mail", u"bob", 1, passed},
      {"names and logins of spaces", amAddAccount, u" ", u" ", 1, passed},
      {"add login, no login (no name box shown)", amAddLogin, u"", u"", 5, noLogin},
      {"add login, no password", amAddLogin, u"", u"bob", 0, noPassword},
      {"add login, complete without a name", amAddLogin, u"", u"bob", 2, passed},
      {"change password, empty login and a password", amChangePassword, u"", u"", 4, passed},
      {"change password, no password", amChangePassword, u"", u"bob", 0, noPassword},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ValidateAddAccount(c.Mode, c.AccountName, c.Login, c.PasswordLength), c.Expected);
  }
}

TEST(AddAccountButtons, SaveTakesHalfOfTheRowAfterItsMarginAndCancelTheRest) {
  struct Case {
    int RowWidth, Margin;
    TAddAccountButtons Expected;
  };
  const Case cases[] = {
      // The design: a dialog 382 wide with padding 18 has a row of 346.
      {382 - 2 * 18, 18, {164, 182, 164}},
      // Rounded toward zero; Cancel takes the odd pixel.
      {347, 18, {164, 182, 165}},
      // At 144 dots per inch.
      {519, 27, {246, 273, 246}},
      // Neither narrower than 85.
      {150, 18, {85, 103, 85}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.RowWidth << " - " << c.Margin);
    EXPECT_EQ(LayoutAddAccountButtons(c.RowWidth, c.Margin, 85), c.Expected);
  }
}

// A model whose Save was pressed with complete values, its request now waiting.
TAddAccountModel Waiting(TAddMetroAccountMode AMode = amAddAccount) {
  TAddAccountModel model;
  model.SetMode(AMode);
  TAddAccountValidation validation;
  EXPECT_TRUE(model.BeginSave(u"Mail", u"bob", 6, validation));
  EXPECT_FALSE(model.SaveEnabled());
  return model;
}

TEST(AddAccountSave, AFailedCheckShowsItsErrorAndSendsNothing) {
  TAddAccountModel model;
  TAddAccountValidation validation;
  EXPECT_FALSE(model.BeginSave(u"", u"", 0, validation));
  EXPECT_EQ(validation.Focus, TAddAccountBox::AccountName);
  EXPECT_EQ(model.Error().Text(), TTexts::AccountNameIsEmpty);
  EXPECT_TRUE(model.Error().Visible());
  EXPECT_TRUE(model.SaveEnabled());
  // Corrected: the error goes before the request is sent.
  EXPECT_TRUE(model.BeginSave(u"Mail", u"bob", 1, validation));
  EXPECT_FALSE(model.Error().Visible());
}

TEST(AddAccountSave, TheReplyDecidesWhetherTheDialogStays) {
  struct Case {
    TAddMetroAccountResult Result;
    std::u16string_view Error;
    TSaveOutcome Outcome;
    std::u16string_view Shown;
  };
  const Case cases[] = {
      {arOk, u"", TSaveOutcome::Close, u""},
      {arAccessDenied, u"denied", TSaveOutcome::Close, u""},
      {arFail, u"x", TSaveOutcome::StayOpen, u"x"},
      // A request that could not be delivered: arFail with no text.
      {arFail, u"", TSaveOutcome::StayOpen, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Result));
    TAddAccountModel model = Waiting();
    EXPECT_EQ(model.EndSave(c.Result, c.Error), c.Outcome);
    EXPECT_EQ(model.Error().Text(), c.Shown);
    EXPECT_EQ(model.Error().Visible(), !c.Shown.empty());
    EXPECT_TRUE(model.SaveEnabled());
  }
}

TEST(AddAccountSave, AnEmptyErrorAfterAnEarlierOneHidesThePanel) {
  TAddAccountModel model = Waiting();
  ASSERT_EQ(model.EndSave(arFail, u"x"), TSaveOutcome::StayOpen);
  TAddAccountValidation validation;
  ASSERT_TRUE(model.BeginSave(u"Mail", u"bob", 6, validation));
  EXPECT_EQ(model.EndSave(arFail, u""), TSaveOutcome::StayOpen);
  EXPECT_FALSE(model.Error().Visible());
}

TEST(AddAccountSave, ASecondSaveWhileTheFirstWaitsIsIgnored) {
  TAddAccountModel model = Waiting();
  TAddAccountValidation validation;
  EXPECT_FALSE(model.BeginSave(u"", u"", 0, validation));
  EXPECT_FALSE(model.Error().Visible()) << "not even checked";
}

TEST(AddAccountSave, ACloseWhileTheRequestWaitsComesOnceTheReplyIsIn) {
  for (TAddMetroAccountResult result : {arOk, arFail, arAccessDenied}) {
    SCOPED_TRACE(static_cast<int>(result));
    TAddAccountModel model = Waiting();
    EXPECT_FALSE(model.TryClose());
    EXPECT_EQ(model.EndSave(result, u"x"), TSaveOutcome::Close) << "the user asked to close";
  }
  TAddAccountModel idle;
  EXPECT_TRUE(idle.TryClose());
}

}  // namespace
}  // namespace kw::metro_ui
