#include "metro_ui/MetroStyler.h"

#include <gtest/gtest.h>

#include "util/Exceptions.h"

namespace kw::metro_ui {
namespace {

// Each test starts with no class named and no instance, and leaves the program's class.
class MetroStylerAccess : public testing::Test {
 protected:
  void SetUp() override {
    MetroStylerClass().Free();
    MetroStylerClass().SetClass(nullptr);
  }
  void TearDown() override {
    MetroStylerClass().Free();
    RegisterKWMetroStyler();
  }
};

TEST_F(MetroStylerAccess, FailsWhileNoClassIsNamed) {
  try {
    MetroStyler();
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), u"MetroStyler class not specified");
  }
  EXPECT_FALSE(MetroStylerClass().Exists());
}

TEST_F(MetroStylerAccess, GivesTheSameObjectOnEveryCallUntilItIsFreed) {
  RegisterKWMetroStyler();
  TkwCustomMetroStyler* first = &MetroStyler();
  EXPECT_EQ(&MetroStyler(), first);
  EXPECT_NE(dynamic_cast<TkwMetroStyler*>(first), nullptr);
  MetroStylerClass().Free();
  EXPECT_FALSE(MetroStylerClass().Exists());
  MetroStyler();
  EXPECT_TRUE(MetroStylerClass().Exists());
}

TEST_F(MetroStylerAccess, TheProgramsStylerAnswersTheMetroLook) {
  RegisterKWMetroStyler();
  const TkwCustomMetroStyler& styler = MetroStyler();
  EXPECT_EQ(styler.ControlsMargin(), 18);
  EXPECT_EQ(styler.ControlsBorderColor(), 0xFF00000Au);
  EXPECT_EQ(styler.EditColor(), 0xFF000005u);
  EXPECT_EQ(styler.EditFontSize(), 10);
}

TEST(MetroColors, TheSystemColourMarkNamesAnIndex) {
  struct Case {
    TColor Color;
    bool System;
    int Index;
  };
  const Case cases[] = {
      {clActiveBorder, true, 10},
      {clWindow, true, 5},
      {clCream, false, 0xFF},
      {0x000000FF, false, 0xFF},
      // Another high byte is no mark.
      {0x7F00000A, false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.Color);
    EXPECT_EQ(IsSystemColor(c.Color), c.System);
    EXPECT_EQ(SystemColorIndex(c.Color), c.Index);
  }
}

}  // namespace
}  // namespace kw::metro_ui
