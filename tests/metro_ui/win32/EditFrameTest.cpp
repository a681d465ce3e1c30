// The framed text box of the dialogs under Wine: the show-password button and the wiping of
// a password box.
#include "metro_ui/win32/MetroEditFrame.h"

#include <gtest/gtest.h>

#include "metro_ui/MetroStyler.h"
#include "metro_ui/win32/DialogTestSupport.h"
#include "util/win32/UniqueHandle.h"

namespace kw::metro_ui {
namespace {

class EditFrame : public testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterKWMetroStyler(); }

  unique_hwnd FParent{
      ::CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 400, 100, nullptr, nullptr, nullptr, nullptr)};
  unique_hfont FFont{::CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma")};
  TframeMetroEditControl FBox{FParent.Get(), 10, u"Enter password", true, 11};

  void SetUp() override { FBox.SetBounds({0, 0, 320, 32}, 96, FFont.Get()); }
  LRESULT Mask() const { return ::SendMessageW(FBox.Edit(), EM_GETPASSWORDCHAR, 0, 0); }
};

TEST_F(EditFrame, ThePasswordIsShownInClearOnlyWhileTheButtonIsHeldDown) {
  test::Type(FBox.Edit(), u"secret");
  const LRESULT mask = Mask();
  EXPECT_NE(mask, 0);
  // What the button does while the mouse button or the space bar holds it down.
  ::SendMessageW(FBox.RevealButton(), BM_SETSTATE, TRUE, 0);
  EXPECT_EQ(Mask(), 0);
  EXPECT_TRUE(FBox.Revealed());
  ::SendMessageW(FBox.RevealButton(), BM_SETSTATE, FALSE, 0);
  EXPECT_EQ(Mask(), mask);
  // A press that loses the mouse ends too.
  ::SendMessageW(FBox.RevealButton(), BM_SETSTATE, TRUE, 0);
  ::SendMessageW(FBox.RevealButton(), WM_CANCELMODE, 0, 0);
  EXPECT_EQ(Mask(), mask);
  EXPECT_EQ(test::Text(FBox.RevealButton()), u"Show password");
}

TEST_F(EditFrame, WipingEmptiesTheBoxAndLeavesNothingToUndo) {
  test::Type(FBox.Edit(), u"first");
  ::SendMessageW(FBox.Edit(), EM_SETSEL, 0, -1);
  ::SendMessageW(FBox.Edit(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"correct horse"));
  ASSERT_NE(::SendMessageW(FBox.Edit(), EM_CANUNDO, 0, 0), 0);
  FBox.Wipe();
  EXPECT_EQ(FBox.TextLength(), 0u);
  EXPECT_EQ(::SendMessageW(FBox.Edit(), EM_CANUNDO, 0, 0), 0);
  ::SendMessageW(FBox.Edit(), EM_UNDO, 0, 0);
  EXPECT_EQ(FBox.TextLength(), 0u);
}

TEST_F(EditFrame, APasswordBoxTakesUpToItsCapacity) {
  const std::u16string longest(TframeMetroEditControl::PasswordCapacity, u'p');
  test::Type(FBox.Edit(), u"");
  ::SendMessageW(FBox.Edit(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>((longest + u"pp").c_str()));
  EXPECT_EQ(FBox.TextLength(), longest.size());
}

TEST_F(EditFrame, ThePartsLieInTheFrame) {
  const RECT edit = test::WindowRect(FBox.Edit());
  const RECT reveal = test::WindowRect(FBox.RevealButton());
  EXPECT_EQ(edit.left, 4);
  EXPECT_EQ(edit.top, 6);
  EXPECT_EQ(edit.bottom, 26);
  EXPECT_LT(edit.right, reveal.left);
  EXPECT_LE(reveal.right, 320);
}

}  // namespace
}  // namespace kw::metro_ui
