// The master-password dialog as a real window under Wine, driven through its controls.
#include "metro_ui/win32/MasterPasswordDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "metro_ui/MetroStyler.h"
#include "metro_ui/win32/DialogTestSupport.h"

namespace kw::metro_ui {
namespace {

using TForm = TfrmMetroMasterPasswordDialog;

class MasterPasswordDialog : public testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterKWMetroStyler(); }

  TForm* Open() {
    FDialog = FWatch.Watch(TForm::Create());
    FDialog->SetOnEnterMasterPassword(
        TMetroEnterMasterPasswordEvent::Bind<&MasterPasswordDialog::ehEnter>(this));
    FDialog->SetOnUserClosedDialog(TDialogNotifyEvent::Bind<&MasterPasswordDialog::ehUserClosed>(this));
    FDialog->Show();
    test::Pump();
    return FDialog;
  }
  HWND Item(int AId) const { return test::Item(*FDialog, AId); }
  void Unlock(std::u16string_view APassword) {
    test::Type(Item(TForm::IdPassword), APassword);
    test::Click(Item(TForm::IdUnlock));
  }

 public:
  void ehEnter(std::u16string_view APassword, TMetroApplyPasswordResult& AResult, std::u16string& AError) {
    FEntered.emplace_back(APassword);
    FCanCloseMeanwhile = FDialog->CanCloseMasterPasswordDialog();
    if (FWhileWaiting) FWhileWaiting();
    AResult = FResult;
    AError = FError;
  }
  void ehUserClosed(TMetroDialog&) { ++FUserClosed; }

 protected:
  test::TDialogWatch FWatch;
  test::TFreeAtEnd FFree{FWatch};
  TForm* FDialog = nullptr;
  std::vector<std::u16string> FEntered;
  TMetroApplyPasswordResult FResult = aprOk;
  std::u16string FError;
  std::function<void()> FWhileWaiting;
  bool FCanCloseMeanwhile = true;
  int FUserClosed = 0;
};

TEST_F(MasterPasswordDialog, CancelWithoutARequestTellsTheOwnerOnceAndFreesTheDialog) {
  Open();
  EXPECT_EQ(::GetFocus(), Item(TForm::IdPassword));
  EXPECT_EQ(test::Text(Item(TForm::IdTitle)), u"Unlock Password Manager");
  test::Click(Item(TForm::IdCancel));
  ASSERT_TRUE(FWatch.WaitUntilGone());
  EXPECT_EQ(FUserClosed, 1);
}

TEST_F(MasterPasswordDialog, WhileUnlockWaitsTheDialogCannotBeClosed) {
  bool aliveMeanwhile = false;
  FWhileWaiting = [&] {
    test::Click(Item(TForm::IdCancel));
    ::SendMessageW(FDialog->Handle(), WM_CLOSE, 0, 0);
    ::SendMessageW(FDialog->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    // Unlock again is no second request.
    test::Click(Item(TForm::IdUnlock));
    test::Pump();
    aliveMeanwhile = FWatch.Alive() && test::Visible(FDialog->Handle());
    EXPECT_EQ(FUserClosed, 0) << "nothing raised while the request waits";
  };
  FResult = aprError;
  FError = u"Wrong password";
  Open();
  Unlock(u"guess");
  EXPECT_TRUE(aliveMeanwhile);
  EXPECT_FALSE(FCanCloseMeanwhile);
  EXPECT_EQ(FEntered, std::vector<std::u16string>{u"guess"});
  // The user's close comes once the reply is in.
  ASSERT_TRUE(FWatch.WaitUntilGone());
  EXPECT_EQ(FUserClosed, 1);
}

TEST_F(MasterPasswordDialog, TheMainProcessFreeingItWhileUnlockWaitsEndsItAfterTheReplyWithoutTheUsersClose) {
  FWhileWaiting = [&] {
    FDialog->Free();
    test::Pump();
    EXPECT_TRUE(FWatch.Alive());
  };
  Open();
  Unlock(u"secret");
  ASSERT_TRUE(FWatch.WaitUntilGone());
  EXPECT_EQ(FUserClosed, 0);
}

TEST_F(MasterPasswordDialog, AnErrorReplyShowsItsTextUntilAnEmptyOneHidesIt) {
  Open();
  FResult = aprError;
  FError = u"Wrong password";
  Unlock(u"one");
  EXPECT_TRUE(test::Visible(Item(TForm::IdError)));
  EXPECT_EQ(test::Text(Item(TForm::IdError)), u"Wrong password");
  const RECT box = test::WindowRect(Item(TForm::IdPassword));
  EXPECT_GT(test::WindowRect(Item(TForm::IdError)).top, box.bottom) << "under the password box";

  FResult = aprOk;
  FError = u"ignored";
  Unlock(u"two");
  EXPECT_EQ(FDialog->ErrorString(), u"Wrong password") << "aprOk changes nothing";

  FResult = aprError;
  FError.clear();
  Unlock(u"three");
  EXPECT_FALSE(test::Visible(Item(TForm::IdError)));
  EXPECT_TRUE(FWatch.Alive()) << "open until the main process or the user closes it";
  EXPECT_EQ(FEntered, (std::vector<std::u16string>{u"one", u"two", u"three"}));
}

TEST_F(MasterPasswordDialog, AnEmptyBoxIsSentAsItIs) {
  Open();
  test::Click(Item(TForm::IdUnlock));
  EXPECT_EQ(FEntered, std::vector<std::u16string>{u""});
}

TEST_F(MasterPasswordDialog, EnterUnlocks) {
  Open();
  test::Type(Item(TForm::IdPassword), u"typed");
  ::PostMessageW(Item(TForm::IdPassword), WM_KEYDOWN, VK_RETURN, 1);
  test::Pump();
  EXPECT_EQ(FEntered, std::vector<std::u16string>{u"typed"});
}

TEST_F(MasterPasswordDialog, ShowingAgainKeepsTheDialogWhereItIs) {
  Open();
  const RECT first = test::WindowRect(FDialog->Handle());
  ::SetWindowPos(FDialog->Handle(), nullptr, first.left + 30, first.top + 40, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  FDialog->Show();
  EXPECT_EQ(test::WindowRect(FDialog->Handle()).left, first.left + 30);
  EXPECT_TRUE(test::Visible(FDialog->Handle()));
}

}  // namespace
}  // namespace kw::metro_ui
