// The add-account dialog as a real window under Wine, driven through its controls.
#include "metro_ui/win32/AddAccountDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "metro_ui/MetroStyler.h"
#include "metro_ui/win32/DialogTestSupport.h"
#include "util/win32/UniqueHandle.h"

namespace kw::metro_ui {
namespace {

using TTexts = TAddAccountTexts;
using TForm = TfrmMetroAddAccount;

class AddAccountDialog : public testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterKWMetroStyler(); }

  TForm* Open(TAddMetroAccountMode AMode, std::u16string_view AName, std::u16string_view ALogin,
              std::u16string_view APassword) {
    TForm* dialog = FWatch.Watch(TForm::Create());
    dialog->SetMode(AMode);
    dialog->SetFormID(u"form-3");
    dialog->SetFormName(AName);
    dialog->SetLink(u"app://mail");
    dialog->SetLogin(ALogin);
    dialog->SetPassword(APassword);
    dialog->SetOnAddAccount(TAddAccountEvent::Bind<&AddAccountDialog::ehAddAccount>(this));
    dialog->Show();
    test::Pump();
    FDialog = dialog;
    return dialog;
  }
  HWND Item(int AId) const { return test::Item(*FDialog, AId); }

 public:
  // The owner's handler: records what it was given and answers what the test set, after
  // whatever the test does while the request waits.
  void ehAddAccount(const TForm& AForm, TAddMetroAccountResult& AResult, std::u16string& AErrorString) {
    std::u16string password = AForm.Password();
    FSent.push_back(AForm.FormID() + u"|" + AForm.Link() + u"|" + AForm.FormName() + u"|" + AForm.Login() +
                    u"|" + password);
    FSaveEnabledMeanwhile = ::IsWindowEnabled(test::Item(AForm, TForm::IdSave)) != FALSE;
    if (FWhileWaiting) FWhileWaiting();
    AResult = FResult;
    AErrorString = FError;
  }

 protected:
  test::TDialogWatch FWatch;
  test::TFreeAtEnd FFree{FWatch};
  TForm* FDialog = nullptr;
  std::vector<std::u16string> FSent;
  TAddMetroAccountResult FResult = arOk;
  std::u16string FError;
  std::function<void()> FWhileWaiting;
  bool FSaveEnabledMeanwhile = true;
};

TEST_F(AddAccountDialog, SaveWithEmptyBoxesShowsTheFirstErrorAndFocusesItsBox) {
  struct Case {
    TAddMetroAccountMode Mode;
    std::u16string_view Name, Login, Password;
    std::u16string_view Error;
    int Focused;
  };
  const Case cases[] = {
      {amAddAccount, u"", u"", u"", TTexts::AccountNameIsEmpty, TForm::IdAccountName},
      {amAddAccount, u"Mail", u"", u"", TTexts::LoginIsEmpty, TForm::IdLogin},
      {amAddAccount, u"Mail", u"bob", u"", TTexts::PasswordIsEmpty, TForm::IdPassword},
      {amAddLogin, u"", u"", u"x", TTexts::LoginIsEmpty, TForm::IdLogin},
      {amChangePassword, u"", u"", u"", TTexts::PasswordIsEmpty, TForm::IdPassword},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.Mode) << " " << testing::PrintToString(c.Error));
    TForm* dialog = Open(c.Mode, c.Name, c.Login, c.Password);
    test::Click(Item(TForm::IdSave));
    EXPECT_EQ(dialog->ErrorString(), c.Error);
    EXPECT_EQ(test::Text(Item(TForm::IdError)), c.Error);
    EXPECT_TRUE(test::Visible(Item(TForm::IdError)));
    EXPECT_EQ(::GetFocus(), Item(c.Focused));
    EXPECT_TRUE(FSent.empty());
    dialog->Free();
  }
}

TEST_F(AddAccountDialog, ACompleteSaveSendsTheBoxesAndClosesOnOkAndAccessDenied) {
  for (const TAddMetroAccountResult result : {arOk, arAccessDenied}) {
    SCOPED_TRACE(static_cast<int>(result));
    FSent.clear();
    FResult = result;
    Open(amAddAccount, u"Mail", u"bob", u"x");
    test::Type(Item(TForm::IdPassword), u" ");
    test::Click(Item(TForm::IdSave));
    EXPECT_EQ(FSent, std::vector<std::u16string>{u"form-3|app://mail|Mail|bob| "})
        << "one space is a password";
    EXPECT_FALSE(FSaveEnabledMeanwhile) << "Save is disabled while the request waits";
    ASSERT_TRUE(FWatch.WaitUntilGone());
  }
}

TEST_F(AddAccountDialog, AFailKeepsTheDialogOpenWithTheTextAndSaveEnabled) {
  FResult = arFail;
  FError = u"x";
  TForm* dialog = Open(amAddLogin, u"Mail", u"bob", u"pw");
  test::Click(Item(TForm::IdSave));
  test::Pump();
  ASSERT_TRUE(FWatch.Alive());
  EXPECT_EQ(test::Text(Item(TForm::IdError)), u"x");
  EXPECT_TRUE(test::Visible(Item(TForm::IdError)));
  EXPECT_TRUE(::IsWindowEnabled(Item(TForm::IdSave)));
  EXPECT_TRUE(dialog->SaveEnabled());
  // The name shown read-only is what is sent.
  EXPECT_EQ(FSent, std::vector<std::u16string>{u"form-3|app://mail|Mail|bob|pw"});

  // A failure without a text, as when the main process cannot be reached, hides the panel.
  FError.clear();
  test::Click(Item(TForm::IdSave));
  EXPECT_FALSE(test::Visible(Item(TForm::IdError)));
  EXPECT_TRUE(FWatch.Alive());
}

TEST_F(AddAccountDialog, CancelAndTheCloseBoxWhileSaveWaitsCloseOnlyOnceTheReplyIsIn) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "cancel");
    FResult = arFail;
    FError = u"busy";
    bool aliveMeanwhile = false;
    FWhileWaiting = [&] {
      test::Click(closeBox ? FDialog->CloseBox() : Item(TForm::IdCancel));
      ::SendMessageW(FDialog->Handle(), WM_CLOSE, 0, 0);
      // The owner frees it too, as the notification layer may: that waits as well.
      FDialog->Free();
      test::Pump();
      aliveMeanwhile = FWatch.Alive() && ::IsWindow(FDialog->Handle());
    };
    Open(amAddAccount, u"Mail", u"bob", u"pw");
    test::Click(Item(TForm::IdSave));
    EXPECT_TRUE(aliveMeanwhile);
    ASSERT_TRUE(FWatch.WaitUntilGone()) << "the close asked for comes after the reply";
  }
  EXPECT_EQ(FWatch.Destroyed(), 2);
}

TEST_F(AddAccountDialog, EachModeShowsItsBoxesTitleAndFocus) {
  struct Case {
    TAddMetroAccountMode Mode;
    bool NameBox, NameLabel;
    std::u16string_view Title, Cancel;
    int Focused;
  };
  const Case cases[] = {
      {amAddAccount, true, false, TTexts::TitleAddAccount, u"&Not Save", TForm::IdAccountName},
      {amAddLogin, false, true, TTexts::TitleAddLogin, u"&Cancel", TForm::IdLogin},
      {amChangePassword, false, false, TTexts::TitleChangePassword, u"&Cancel", TForm::IdLogin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Mode));
    TForm* dialog = Open(c.Mode, u"Mail", u"bob", u"pw");
    EXPECT_EQ(test::Visible(Item(TForm::IdAccountName)), c.NameBox);
    EXPECT_EQ(test::Visible(Item(TForm::IdAccountNameLabel)), c.NameLabel);
    EXPECT_EQ(test::Text(Item(TForm::IdAccountNameLabel)), u"Mail");
    EXPECT_EQ(test::Text(Item(TForm::IdTitle)), c.Title);
    EXPECT_EQ(test::Text(Item(TForm::IdSave)), u"&Save");
    EXPECT_EQ(test::Text(Item(TForm::IdCancel)), c.Cancel);
    EXPECT_EQ(::GetFocus(), Item(c.Focused));
    EXPECT_FALSE(test::Visible(Item(TForm::IdError)));
    EXPECT_EQ(test::Text(dialog->Handle()), u"Keyward");
    dialog->Free();
  }
}

TEST_F(AddAccountDialog, TheButtonsShareTheRowAsTheDesignStates) {
  Open(amAddAccount, u"Mail", u"bob", u"pw");
  RECT client{};
  ::GetClientRect(FDialog->Handle(), &client);
  EXPECT_EQ(client.right, 382);
  const RECT save = test::WindowRect(Item(TForm::IdSave));
  const RECT cancel = test::WindowRect(Item(TForm::IdCancel));
  EXPECT_EQ(save.right - save.left, 164);
  EXPECT_EQ(cancel.left - save.right, 18);
  EXPECT_EQ(cancel.right - cancel.left, 164);
  EXPECT_EQ(save.bottom - save.top, 25);
}

TEST_F(AddAccountDialog, EnterSavesAndEscapeCancels) {
  Open(amAddAccount, u"Mail", u"bob", u"pw");
  ::PostMessageW(Item(TForm::IdLogin), WM_KEYDOWN, VK_RETURN, 1);
  test::Pump();
  EXPECT_EQ(FSent.size(), 1u);
  ASSERT_TRUE(FWatch.WaitUntilGone());

  Open(amAddAccount, u"Mail", u"bob", u"pw");
  ::PostMessageW(Item(TForm::IdLogin), WM_KEYDOWN, VK_ESCAPE, 1);
  ASSERT_TRUE(FWatch.WaitUntilGone());
  EXPECT_EQ(FSent.size(), 1u);
}

}  // namespace
}  // namespace kw::metro_ui
