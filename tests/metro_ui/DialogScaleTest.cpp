#include "metro_ui/DialogScale.h"

#include <gtest/gtest.h>

#include "metro_ui/CloseLock.h"

namespace kw::metro_ui {
namespace {

TEST(DialogScale, DesignMeasuresScaleWithTheDotsPerInchRoundedAsMulDiv) {
  struct Case {
    int Value;
    int Dpi;
    int Scaled;
  };
  const Case cases[] = {
      {382, 96, 382}, {382, 144, 573}, {18, 120, 23},  {18, 144, 27}, {36, 192, 72},
      {25, 120, 31},  {1, 144, 2},     {1, 120, 1},    {0, 144, 0},   {-20, 144, -30},
      {-1, 144, -2},  {85, 168, 149},  {320, 72, 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Value << " at " << c.Dpi);
    EXPECT_EQ(ScaleToDpi(c.Value, c.Dpi), c.Scaled);
  }
}

TEST(DialogScale, FontPointsBecomePixels) {
  EXPECT_EQ(PointsToPixels(10, 96), 13);
  EXPECT_EQ(PointsToPixels(10, 144), 20);
  EXPECT_EQ(PointsToPixels(8, 96), 11);
  EXPECT_EQ(MulDivRounded(5, 1, 0), 0);
  EXPECT_EQ(MulDivRounded(7, 1, -2), -4);
  // No overflow on the way: the product is taken in 64 bits.
  EXPECT_EQ(MulDivRounded(2000000000, 3, 4), 1500000000);
}

TEST(CloseLock, AUsersCloseWhileARequestWaitsIsPutOffUntilTheReply) {
  TCloseLock lock;
  EXPECT_TRUE(lock.TryClose()) << "no request: the close goes ahead";
  EXPECT_FALSE(lock.TakePendingClose());

  ASSERT_TRUE(lock.Lock());
  EXPECT_FALSE(lock.Lock()) << "one request at a time";
  EXPECT_FALSE(lock.TryClose());
  EXPECT_FALSE(lock.TryClose());
  EXPECT_FALSE(lock.TakePendingClose()) << "not while the request still waits";
  lock.Unlock();
  EXPECT_TRUE(lock.TakePendingClose());
  EXPECT_FALSE(lock.TakePendingClose()) << "asked once";
}

TEST(CloseLock, ARequestWithoutACloseLeavesNothingPending) {
  TCloseLock lock;
  ASSERT_TRUE(lock.Lock());
  lock.Unlock();
  EXPECT_FALSE(lock.TakePendingClose());
  EXPECT_FALSE(lock.Locked());
}

}  // namespace
}  // namespace kw::metro_ui
