#include "util/NestingDepth.h"

#include <gtest/gtest.h>

#include "util/Exceptions.h"

namespace kw {
namespace {

// Enters ALevels levels, one per call, as a reader of nested records does.
void Nest(TNestingDepth& ADepth, int ALevels) {
  if (ALevels == 0) return;
  const auto level = ADepth.Enter();
  Nest(ADepth, ALevels - 1);
}

TEST(NestingDepth, AllowsTheLimitAndNoMoreAndRecoversFromTheRefusal) {
  TNestingDepth depth(3);
  Nest(depth, 3);
  EXPECT_EQ(depth.Depth(), 0);
  EXPECT_THROW(Nest(depth, 4), EReadError);
  EXPECT_EQ(depth.Depth(), 0) << "every level entered is left again on the way out";
  Nest(depth, 3);
}

}  // namespace
}  // namespace kw
