#include "shell/win32/WindowsVersion.h"

#include <gtest/gtest.h>

namespace kw::shell {
namespace {

TEST(WindowsVersion, TheAgentRunsOnTheNtFamilyFromWindows8) {
  struct Case {
    DWORD Platform, Major, Minor;
    bool Supported;
  };
  const Case cases[] = {
      {VER_PLATFORM_WIN32_NT, 6, 1, false},       // Windows 7
      {VER_PLATFORM_WIN32_NT, 6, 2, true},        // Windows 8
      {VER_PLATFORM_WIN32_NT, 6, 3, true},        // Windows 8.1
      {VER_PLATFORM_WIN32_NT, 10, 0, true},       // Windows 10 and 11
      {VER_PLATFORM_WIN32_NT, 7, 0, true},        // a major version above 6, whatever its minor
      {VER_PLATFORM_WIN32_NT, 5, 2, false},       // a minor version of 2 counts only with major 6
      {VER_PLATFORM_WIN32_WINDOWS, 6, 2, false},  // not the NT family
      {VER_PLATFORM_WIN32_WINDOWS, 10, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Platform << " " << c.Major << "." << c.Minor);
    EXPECT_EQ(IsSupportedWindowsVersion(c.Platform, c.Major, c.Minor), c.Supported);
  }
}

TEST(WindowsVersion, TheTestPrefixReportsASupportedSystem) {
  // The test prefix reports Windows 10.
  EXPECT_TRUE(ReadWindowsVersionFlag());
}

}  // namespace
}  // namespace kw::shell
