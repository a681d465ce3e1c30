#include "util/ScopeExit.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kw {
namespace {

TEST(ScopeExit, RunsOnceOnEveryPathUnlessReleased) {
  int runs = 0;
  { const auto guard = ScopeExit([&] { ++runs; }); }
  EXPECT_EQ(runs, 1);

  try {
    const auto guard = ScopeExit([&] { ++runs; });
    throw std::runtime_error("leaves the scope");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(runs, 2);

  {
    auto guard = ScopeExit([&] { ++runs; });
    guard.Release();
  }
  EXPECT_EQ(runs, 2);

  {
    auto first = ScopeExit([&] { ++runs; });
    auto moved = std::move(first);
  }
  EXPECT_EQ(runs, 3);
}

}  // namespace
}  // namespace kw
