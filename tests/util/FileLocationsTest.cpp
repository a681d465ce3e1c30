#include "util/FileLocations.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "util/PlatformServices.h"
#include "util/TextConversion.h"

namespace kw {
namespace {

TEST(FileLocations, AddsTheTrailingDelimiterOnce) {
  const std::u16string folder = std::u16string(u"logs") + PathDelimiter;
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"logs"), folder);
  EXPECT_EQ(IncludeTrailingPathDelimiter(folder), folder);
  EXPECT_EQ(IncludeTrailingPathDelimiter(u""), u"");
}

TEST(FileLocations, FindsTheProgramItself) {
  const std::u16string path = ExecutablePath();
  ASSERT_GE(path.size(), 10u);
  EXPECT_NE(FindText(path, u"util_tests"), std::u16string::npos);
}

#ifdef _WIN32
TEST(FileLocations, AsksTheShellForSpecialFolders) {
  // Under Wine the prefix provides these folders as Windows does.
  const std::u16string profile = ProfileFolder();
  ASSERT_FALSE(profile.empty());
  EXPECT_EQ(profile.back(), u'\\');
  EXPECT_EQ(ProgramFilesFolder().back(), u'\\');
  EXPECT_NE(FindText(ProgramFilesFolder(), u"Program Files"), std::u16string::npos);
}
#else
TEST(FileLocations, CachesFoldersFoundButAsksAgainAfterAFailure) {
  ResetFileLocationCaches();
  setenv("USERPROFILE", "/home/Test", 1);
  EXPECT_EQ(ProfileFolder(), u"/home/Test/");
  setenv("USERPROFILE", "/elsewhere", 1);
  EXPECT_EQ(ProfileFolder(), u"/home/Test/");  // cached

  unsetenv("ProgramFiles");
  EXPECT_EQ(SpecialFolder(TSpecialFolderID::ProgramFiles), u"");
  setenv("ProgramFiles", "/opt", 1);
  EXPECT_EQ(SpecialFolder(TSpecialFolderID::ProgramFiles), u"/opt/");  // asked again

  // The platform answers without a trailing delimiter, as the shell does, whatever the
  // variable holds.
  setenv("windir", "C:/Windows//", 1);
  EXPECT_EQ(platform::SpecialFolder(TSpecialFolderID::Windows), u"C:/Windows");

  // A program files folder that does not exist: the Windows folder's drive instead.
  ResetFileLocationCaches();
  setenv("ProgramFiles", "/no/such/folder", 1);
  setenv("windir", "D:/Windows", 1);
  EXPECT_EQ(ProgramFilesFolder(), u"D:/Program Files/");

  unsetenv("USERPROFILE");
  unsetenv("ProgramFiles");
  unsetenv("windir");
  ResetFileLocationCaches();
}
#endif

}  // namespace
}  // namespace kw
