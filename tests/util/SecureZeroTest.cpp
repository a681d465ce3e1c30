#include "util/SecureZero.h"

#include <gtest/gtest.h>

#include <string>

namespace kw {
namespace {

TEST(SecureClear, ZeroesTheWholeBufferAndEmptiesTheString) {
  std::string text(40, 'x');
  text.resize(10);  // the spare capacity still holds old characters
  const char* buffer = text.data();
  const size_t capacity = text.capacity();
  SecureClear(text);
  EXPECT_TRUE(text.empty());
  ASSERT_EQ(text.data(), buffer);
  for (size_t i = 0; i < capacity; ++i) ASSERT_EQ(buffer[i], '\0') << i;

  std::u16string wide(30, u'\x4141');
  SecureClear(wide);
  EXPECT_TRUE(wide.empty());
  for (size_t i = 0; i < wide.capacity(); ++i) ASSERT_EQ(wide.data()[i], u'\0') << i;
}

TEST(SecureClear, OnExitAlsoWhenAnErrorLeavesTheScope) {
  std::string text(40, 'x');
  const char* buffer = text.data();
  try {
    const auto clear = ClearOnExit(text);
    throw 1;
  } catch (int) {
  }
  EXPECT_TRUE(text.empty());
  for (size_t i = 0; i < text.capacity(); ++i) ASSERT_EQ(buffer[i], '\0') << i;
}

}  // namespace
}  // namespace kw
