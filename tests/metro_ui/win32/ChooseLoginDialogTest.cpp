// The choose-login dialog as a real window under Wine, driven through its controls.
#include "metro_ui/win32/ChooseLoginDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "metro_ui/AccountValues.h"
#include "metro_ui/MetroStyler.h"
#include "metro_ui/win32/DialogTestSupport.h"

namespace kw::metro_ui {
namespace {

using test::TAccountValues;

TAccountValues Logins(int ACount) {
  TAccountValues account{u"acc-1", u"app://mail", u"Contoso Mail", u"", false, {}};
  for (int index = 0; index < ACount; ++index) {
    const std::u16string number(1, static_cast<char16_t>(u'1' + index));
    account.Logins.push_back({u"L" + number, u"user" + number + u"@contoso.com", u"pw" + number});
  }
  return account;
}

class ChooseLoginDialog : public testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterKWMetroStyler(); }

  TfrmMetroChooseLogin* Open(int ALogins, const TRect& AControl = {500, 268, 800, 300}) {
    TfrmMetroChooseLogin* dialog = FWatch.Watch(TfrmMetroChooseLogin::Create());
    dialog->SetFormID(u"form-7");
    dialog->SetAccount(*test::MakeAccount(Logins(ALogins)));
    dialog->SetOnLoginSelected(TLoginSelectedEvent::Bind<&ChooseLoginDialog::ehLoginSelected>(this));
    dialog->Show(AControl);
    test::Pump();
    return dialog;
  }

 public:
  void ehLoginSelected(std::u16string_view AFormID, const TMetroAccount& AAccount,
                       std::u16string_view ALoginID) {
    FSelections.push_back(std::u16string(AFormID) + u" " + AAccount.ID() + u" " + std::u16string(ALoginID));
  }

 protected:
  test::TDialogWatch FWatch;
  test::TFreeAtEnd FFree{FWatch};
  std::vector<std::u16string> FSelections;
};

TEST_F(ChooseLoginDialog, LaunchOnTheSecondRowSelectsItsLoginAndTheDialogFreesItself) {
  TfrmMetroChooseLogin* dialog = Open(3);
  ASSERT_EQ(dialog->MetroLoginList().Count(), 3);
  test::Click(dialog->MetroLoginList().Items(1).LaunchButton());
  EXPECT_EQ(FSelections, std::vector<std::u16string>{u"form-7 acc-1 L2"});
  ASSERT_TRUE(FWatch.WaitUntilGone());
  EXPECT_EQ(FWatch.Destroyed(), 1);
}

TEST_F(ChooseLoginDialog, RowsShowTheLoginsInOrderAndTheListShowsAtMostFive) {
  struct Case {
    int Logins;
    int ListHeight;
    bool ScrollBar;
  };
  for (const Case c : {Case{3, 108, false}, Case{7, 180, true}, Case{1, 36, false}}) {
    SCOPED_TRACE(testing::Message() << c.Logins << " logins");
    TfrmMetroChooseLogin* dialog = Open(c.Logins);
    EXPECT_EQ(test::Text(dialog->AccountNameLabel()), u"Contoso Mail");
    TMetroLoginList& rows = dialog->MetroLoginList();
    ASSERT_EQ(rows.Count(), c.Logins);
    EXPECT_EQ(rows.GetItemHeight(), 36);
    for (int index = 0; index < c.Logins; ++index) {
      const std::u16string number(1, static_cast<char16_t>(u'1' + index));
      EXPECT_EQ(test::Text(rows.Items(index).LoginNameLabel()), u"user" + number + u"@contoso.com");
      const RECT row = test::WindowRect(rows.Items(index).Handle());
      EXPECT_EQ(row.top - test::WindowRect(dialog->LoginsBox()).top, 36 * index);
    }
    RECT box{};
    ::GetClientRect(dialog->LoginsBox(), &box);
    EXPECT_EQ(box.bottom, c.ListHeight);
    EXPECT_EQ((::GetWindowLongW(dialog->LoginsBox(), GWL_STYLE) & WS_VSCROLL) != 0, c.ScrollBar);
    dialog->Free();
    ASSERT_FALSE(FWatch.Alive());
  }
}

TEST_F(ChooseLoginDialog, ScrollingBringsTheLastRowsIntoView) {
  TfrmMetroChooseLogin* dialog = Open(7);
  TMetroLoginList& rows = dialog->MetroLoginList();
  const HWND box = dialog->LoginsBox();
  // The focus on the last Launch button scrolls its row into view.
  ::SetFocus(rows.Items(6).LaunchButton());
  test::Pump();
  RECT last = test::WindowRect(rows.Items(6).Handle());
  ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&last), 2);
  EXPECT_EQ(last.bottom, 180);
  ::SendMessageW(box, WM_VSCROLL, SB_TOP, 0);
  RECT first = test::WindowRect(rows.Items(0).Handle());
  ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&first), 2);
  EXPECT_EQ(first.top, 0);
}

TEST_F(ChooseLoginDialog, ShowsBelowAndLeftOfThePasswordBox) {
  TfrmMetroChooseLogin* dialog = Open(3, {500, 268, 800, 300});
  const RECT window = test::WindowRect(dialog->Handle());
  EXPECT_EQ(window.left, 480);
  EXPECT_EQ(window.top, 320);
  EXPECT_TRUE(test::Visible(dialog->Handle()));
  wchar_t name[64] = {};
  ::GetClassNameW(dialog->Handle(), name, 64);
  EXPECT_STREQ(name, TfrmMetroChooseLogin::WindowClassName);
}

TEST_F(ChooseLoginDialog, KeepsItsOwnCopyOfTheAccount) {
  TfrmMetroChooseLogin* dialog = FWatch.Watch(TfrmMetroChooseLogin::Create());
  {
    auto account = test::MakeAccount(Logins(2));
    dialog->SetAccount(*account);
  }
  dialog->SetOnLoginSelected(TLoginSelectedEvent::Bind<&ChooseLoginDialog::ehLoginSelected>(this));
  dialog->Show({10, 10, 100, 40});
  ASSERT_NE(dialog->Account(), nullptr);
  EXPECT_EQ(test::ValuesOf(*dialog->Account()), Logins(2));
  EXPECT_EQ(test::Text(dialog->MetroLoginList().Items(1).LoginNameLabel()), u"user2@contoso.com");
  test::Click(dialog->MetroLoginList().Items(0).LaunchButton());
  EXPECT_EQ(FSelections, std::vector<std::u16string>{u" acc-1 L1"});
}

TEST_F(ChooseLoginDialog, TheCloseBoxAndEscapeCloseWithoutASelection) {
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "escape" : "close box");
    TfrmMetroChooseLogin* dialog = Open(3);
    if (escape) {
      ::SendMessageW(dialog->Handle(), WM_COMMAND, IDCANCEL, 0);
    } else {
      test::Click(dialog->CloseBox());
    }
    EXPECT_FALSE(test::Visible(dialog->Handle())) << "hidden at once";
    ASSERT_TRUE(FWatch.WaitUntilGone());
  }
  EXPECT_TRUE(FSelections.empty());
}

TEST_F(ChooseLoginDialog, AnAmpersandInALoginIsShownAsItIs) {
  TAccountValues values = Logins(1);
  values.Logins[0].Login = u"a&b";
  TfrmMetroChooseLogin* dialog = FWatch.Watch(TfrmMetroChooseLogin::Create());
  dialog->SetAccount(*test::MakeAccount(values));
  EXPECT_NE(::GetWindowLongW(dialog->MetroLoginList().Items(0).LoginNameLabel(), GWL_STYLE) & SS_NOPREFIX, 0);
  EXPECT_EQ(test::Text(dialog->MetroLoginList().Items(0).LoginNameLabel()), u"a&b");
}

}  // namespace
}  // namespace kw::metro_ui
