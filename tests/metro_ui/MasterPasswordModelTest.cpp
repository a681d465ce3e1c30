#include "metro_ui/MasterPasswordModel.h"

#include <gtest/gtest.h>

namespace kw::metro_ui {
namespace {

TEST(MasterPasswordModel, ClosesWhileNoRequestWaits) {
  TMasterPasswordModel model;
  EXPECT_TRUE(model.CanCloseMasterPasswordDialog());
  EXPECT_TRUE(model.CloseQuery());
}

TEST(MasterPasswordModel, ACloseWhileTheUnlockRequestWaitsIsRefusedThenCarriedOutAfterTheReply) {
  TMasterPasswordModel model;
  ASSERT_TRUE(model.BeginUnlock());
  EXPECT_FALSE(model.CanCloseMasterPasswordDialog());
  EXPECT_FALSE(model.UnlockEnabled());
  EXPECT_FALSE(model.CloseQuery());
  EXPECT_FALSE(model.CloseQuery());
  EXPECT_TRUE(model.EndUnlock(aprOk, u"")) << "the close the user asked for";
  EXPECT_TRUE(model.CanCloseMasterPasswordDialog());
  EXPECT_TRUE(model.CloseQuery());
}

TEST(MasterPasswordModel, UnlockWhileARequestWaitsSendsNothing) {
  TMasterPasswordModel model;
  ASSERT_TRUE(model.BeginUnlock());
  EXPECT_FALSE(model.BeginUnlock());
  EXPECT_FALSE(model.EndUnlock(aprError, u"wrong"));
  EXPECT_TRUE(model.CanCloseMasterPasswordDialog()) << "one reply ends the one request";
}

TEST(MasterPasswordModel, OnlyAnErrorReplyChangesTheErrorPanel) {
  struct Step {
    TMetroApplyPasswordResult Result;
    std::u16string_view Error;
    std::u16string_view Shown;
  };
  // One dialog through a sequence of replies.
  const Step steps[] = {
      {aprError, u"Wrong password", u"Wrong password"},
      {aprOk, u"ignored", u"Wrong password"},
      {aprFatalError, u"ignored", u"Wrong password"},
      {aprError, u"", u""},
      {aprOk, u"", u""},
  };
  TMasterPasswordModel model;
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(step.Result));
    ASSERT_TRUE(model.BeginUnlock());
    EXPECT_FALSE(model.EndUnlock(step.Result, step.Error));
    EXPECT_EQ(model.Error().Text(), step.Shown);
    EXPECT_EQ(model.Error().Visible(), !step.Shown.empty());
  }
}

TEST(ErrorPanel, GrowsWithItsTextAboveItsDesignHeight) {
  EXPECT_EQ(TErrorPanel::Height(13, 40, 8), 40);
  EXPECT_EQ(TErrorPanel::Height(24, 40, 8), 40);
  EXPECT_EQ(TErrorPanel::Height(26, 40, 8), 42);
  EXPECT_EQ(TErrorPanel::Height(39, 60, 12), 63);
}

}  // namespace
}  // namespace kw::metro_ui
