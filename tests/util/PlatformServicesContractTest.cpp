// What portable code relies on of the operating system, run against each backend: the
// POSIX one natively, the Win32 one under Wine. Both builds compile this same file; where
// the backends may differ, the contract says how (as PlatformServices.h does).
#include "util/PlatformServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/TempFolder.h"
#include "util/FileLocations.h"
#include "util/TextConversion.h"

namespace kw::platform {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

// A file's bytes, read without the services under test; nullopt when it cannot be opened.
std::optional<std::string> ReadBytes(const std::u16string& APath) {
  std::ifstream file(fs::path(APath), std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::u16string& APath, std::string_view ABytes) {
  std::ofstream file(fs::path(APath), std::ios::binary | std::ios::trunc);
  file.write(ABytes.data(), static_cast<std::streamsize>(ABytes.size()));
  ASSERT_TRUE(file.good());
}

// Windows' read-only attribute; natively, no write permission for anyone.
void MakeReadOnly(const std::u16string& APath) {
  fs::permissions(fs::path(APath), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  ASSERT_EQ(fs::status(fs::path(APath)).permissions() & fs::perms::owner_write, fs::perms::none);
}

bool EndsWithDelimiter(std::u16string_view APath) {
  return !APath.empty() && (APath.back() == u'/' || APath.back() == u'\\');
}

TEST(PlatformServicesContract, TickCountIsAWrapping32BitCountOfMilliseconds) {
  static_assert(std::is_same_v<decltype(TickCount()), uint32_t>, "wraps at 2^32 as Windows' does");

  // Brackets a span of the steady clock with tick counts and tick counts with it: the
  // tick count may lag by its granularity (about 16 ms on Windows), but never runs at
  // another rate. Reads are compared in wrapping arithmetic and never go backwards.
  constexpr int64_t kGranularityMs = 50;
  const auto outerStart = steady_clock::now();
  const uint32_t first = TickCount();
  const auto innerStart = steady_clock::now();
  uint32_t last = first;
  while (steady_clock::now() - innerStart < std::chrono::milliseconds(200)) {
    const uint32_t now = TickCount();
    ASSERT_LT(static_cast<uint32_t>(now - last), 0x80000000u) << "went backwards";
    last = now;
  }
  const auto innerEnd = steady_clock::now();
  last = TickCount();
  const auto outerEnd = steady_clock::now();

  const auto ms = [](steady_clock::duration ASpan) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(ASpan).count();
  };
  const int64_t ticks = static_cast<uint32_t>(last - first);
  EXPECT_GE(ticks, ms(innerEnd - innerStart) - kGranularityMs);
  EXPECT_LE(ticks, ms(outerEnd - outerStart) + kGranularityMs);
}

TEST(PlatformServicesContract, LocalNowIsTheCurrentTimeInSomeTimeZone) {
  const auto unixMs = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  const int64_t before = unixMs();
  const TDateTime local = LocalNow();
  const int64_t after = unixMs();

  // The OLE date of 1 January 1970 is 25569; a zone is whole quarter hours from UTC and
  // at most 14 hours away.
  constexpr double kMsPerDay = 86400000.0;
  const double earliest = 25569 + before / kMsPerDay;
  const double latest = 25569 + after / kMsPerDay;
  const double offsetMinutes = (local - (earliest + latest) / 2) * 24 * 60;
  EXPECT_LE(std::fabs(offsetMinutes), 14 * 60 + 1.0);
  const double spanMinutes = (latest - earliest) * 24 * 60;
  EXPECT_NEAR(offsetMinutes, std::round(offsetMinutes / 15) * 15, spanMinutes / 2 + 0.05)
      << "not a whole number of quarter hours from UTC";
}

TEST(PlatformServicesContract, AThreadKeepsItsIdentifierAndLiveThreadsHaveDistinctOnes) {
  const uint32_t own = CurrentThreadId();
  EXPECT_NE(own, 0u);
  EXPECT_EQ(CurrentThreadId(), own);

  // Both threads are alive together, so the system cannot have reused an identifier.
  // A mutex and a condition variable rather than std::latch, whose atomic wait hangs now
  // and then under mingw-w64's runtime on Wine.
  uint32_t first[2] = {}, second[2] = {};
  std::mutex lock;
  std::condition_variable arrived;
  int waiting = 2;
  const auto record = [&](int AIndex) {
    first[AIndex] = CurrentThreadId();
    std::unique_lock guard(lock);
    if (--waiting == 0) arrived.notify_all();
    arrived.wait(guard, [&] { return waiting == 0; });
    second[AIndex] = CurrentThreadId();
  };
  std::thread a(record, 0), b(record, 1);
  a.join();
  b.join();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(first[i], second[i]);
    EXPECT_NE(first[i], own);
    EXPECT_NE(first[i], 0u);
  }
  EXPECT_NE(first[0], first[1]);
}

#ifndef _WIN32
// The POSIX backend keeps a thread's identifier once asked for; a forked child's thread is
// another thread and has its own.
TEST(PlatformServicesContract, AForkedChildHasAnIdentifierOfItsOwn) {
  const uint32_t parent = CurrentThreadId();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
    _exit(CurrentThreadId() == static_cast<uint32_t>(getpid()) && CurrentThreadId() != parent ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

TEST(PlatformServicesContract, AnsiConversionKeepsAsciiAndMarksWhatTheCodePageLacks) {
  // No ANSI code page holds Tibetan, so this holds on any machine; natively the code page
  // is Windows-1252.
  struct Case {
    std::u16string_view text;
    std::string_view ansi;
    bool roundTrip;
  };
  const Case cases[] = {
      {u"", "", true},
      {u"Plain ASCII: 0-9, ~!@#$%^&*()[]{} \t\r\n", "Plain ASCII: 0-9, ~!@#$%^&*()[]{} \t\r\n", true},
      {u"a\u0F00b", "a?b", false},
      {u"\u0F00\u0F01", "??", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.ansi)));
    EXPECT_EQ(UnicodeToAnsi(c.text), c.ansi);
    if (c.roundTrip) {
      EXPECT_EQ(AnsiToUnicode(c.ansi), c.text);
    }
  }
}

TEST(PlatformServicesContract, TheProgramKnowsItsCommandLineAndFile) {
  const std::u16string module = ModuleFileName();
  EXPECT_TRUE(FileExists(module)) << Utf16ToUtf8(module);
  EXPECT_NE(FindText(module, u"util_tests"), std::u16string::npos);
  EXPECT_NE(FindText(CommandLine(), u"util_tests"), std::u16string::npos) << Utf16ToUtf8(CommandLine());
}

TEST(PlatformServicesContract, SpecialFoldersHaveNoTrailingDelimiter) {
  const TSpecialFolderID folders[] = {TSpecialFolderID::Profile, TSpecialFolderID::ProgramFiles,
                                      TSpecialFolderID::Windows};
  for (const TSpecialFolderID id : folders) {
    SCOPED_TRACE(static_cast<int>(id));
    // Qualified: kw::SpecialFolder, the cached one, takes the same enumeration.
    const std::u16string folder = platform::SpecialFolder(id);
    EXPECT_FALSE(EndsWithDelimiter(folder)) << Utf16ToUtf8(folder);
#ifdef _WIN32
    // The shell knows every folder the program asks for; natively the environment decides,
    // and a variable that is not set gives an empty folder.
    EXPECT_TRUE(DirectoryExists(folder)) << Utf16ToUtf8(folder);
#endif
  }
}

class PlatformFilesContract : public testing::Test {
 protected:
  std::u16string PathOf(std::u16string_view ARelative) const { return FFolder.PathOf(ARelative); }

  test::TTempFolder FFolder;
};

TEST_F(PlatformFilesContract, FilesAndFoldersAreToldApart) {
  const std::u16string file = PathOf(u"file.txt");
  WriteBytes(file, "x");
  struct Case {
    std::u16string path;
    bool directory;
    bool file;
  };
  const Case cases[] = {
      {FFolder.Path(), true, false},
      // How ProgramFilesFolder asks.
      {FFolder.Path() + PathDelimiter, true, false},
      {file, false, true},
      {PathOf(u"missing"), false, false},
      {PathOf(u"missing") + PathDelimiter + u"deeper", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.path));
    EXPECT_EQ(DirectoryExists(c.path), c.directory);
    EXPECT_EQ(FileExists(c.path), c.file);
  }
}

TEST_F(PlatformFilesContract, ForceDirectoriesMakesEveryMissingParent) {
  const std::u16string outer = PathOf(u"a");
  const std::u16string middle = outer + PathDelimiter + u"b";
  const std::u16string inner = middle + PathDelimiter + u"c";
  ASSERT_TRUE(ForceDirectories(inner));
  for (const std::u16string& folder : {outer, middle, inner}) EXPECT_TRUE(DirectoryExists(folder));

  // What exists already counts as done, with or without a trailing delimiter (the logs
  // folder comes with one).
  EXPECT_TRUE(ForceDirectories(inner));
  EXPECT_TRUE(ForceDirectories(middle + PathDelimiter));
  const std::u16string withDelimiter = PathOf(u"d") + PathDelimiter;
  EXPECT_TRUE(ForceDirectories(withDelimiter));
  EXPECT_TRUE(DirectoryExists(withDelimiter));
}

TEST_F(PlatformFilesContract, ForceDirectoriesFailsWhereAFileStands) {
  const std::u16string file = PathOf(u"file");
  WriteBytes(file, "content");
  EXPECT_FALSE(ForceDirectories(file));
  EXPECT_FALSE(ForceDirectories(file + PathDelimiter + u"sub"));
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(ReadBytes(file), "content");
}

TEST_F(PlatformFilesContract, DeleteFileForcedRemovesPlainAndReadOnlyFiles) {
  const std::u16string plain = PathOf(u"plain.log");
  const std::u16string readOnly = PathOf(u"read-only.log");
  WriteBytes(plain, "p");
  WriteBytes(readOnly, "r");
  MakeReadOnly(readOnly);
  for (const std::u16string& file : {plain, readOnly}) {
    SCOPED_TRACE(Utf16ToUtf8(file));
    EXPECT_TRUE(DeleteFileForced(file));
    EXPECT_FALSE(FileExists(file));
  }
  // A file that is not there is gone already.
  EXPECT_TRUE(DeleteFileForced(PathOf(u"missing.log")));
}

TEST_F(PlatformFilesContract, DeleteFileForcedLeavesAFolderAlone) {
  const std::u16string folder = FFolder.CreateSubfolder(u"folder");
  EXPECT_FALSE(DeleteFileForced(folder));
  EXPECT_TRUE(DirectoryExists(folder));
}

TEST_F(PlatformFilesContract, CreateFileWithContentWritesExactlyTheBytes) {
  struct Case {
    std::u16string_view name;
    std::string_view before;
    std::string_view bytes;
  };
  using namespace std::string_view_literals;
  const Case cases[] = {
      {u"new.log", {}, "\xEF\xBB\xBF"},
      {u"binary.log", {}, "\0\x01\xFF\r\n\x1A end"sv},
      {u"empty.log", {}, ""},
      // A longer file is replaced, not overwritten in part.
      {u"replaced.log", "a much longer earlier content", "\xFF\xFE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.name)));
    const std::u16string file = PathOf(c.name);
    if (!c.before.empty()) WriteBytes(file, c.before);
    EXPECT_TRUE(CreateFileWithContent(file, c.bytes.data(), c.bytes.size()));
    EXPECT_EQ(ReadBytes(file), c.bytes);
  }
}

TEST_F(PlatformFilesContract, CreateFileWithContentInAMissingFolderCreatesNothing) {
  const std::u16string folder = PathOf(u"missing");
  const std::u16string file = folder + PathDelimiter + u"file.log";
  EXPECT_FALSE(CreateFileWithContent(file, "x", 1));
  EXPECT_FALSE(FileExists(file));
  EXPECT_FALSE(DirectoryExists(folder));
}

TEST_F(PlatformFilesContract, OpenSharedReadFileOfAMissingFileIsNull) {
  EXPECT_EQ(OpenSharedReadFile(PathOf(u"missing.log")), nullptr);
  EXPECT_FALSE(FileExists(PathOf(u"missing.log")));
}

TEST_F(PlatformFilesContract, ASharedReadFileAppendsAtTheEnd) {
  const std::u16string file = PathOf(u"taLog.log");
  WriteBytes(file, "\xEF\xBB\xBF");
  const auto log = OpenSharedReadFile(file);
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->Size(), 3);

  EXPECT_TRUE(log->Append("first\r\n", 7));
  EXPECT_EQ(log->Size(), 10);
  EXPECT_TRUE(log->Append("", 0));
  EXPECT_TRUE(log->Append("second\r\n", 8));
  EXPECT_TRUE(log->Flush());
  EXPECT_EQ(log->Size(), 18);

  // Others may read while the file is held.
  EXPECT_EQ(ReadBytes(file),
            "\xEF\xBB\xBF"
            "first\r\nsecond\r\n");
}

TEST_F(PlatformFilesContract, ASharedReadFileKeepsOtherWritersOutWhileItIsOpen) {
  const std::u16string file = PathOf(u"taLog.log");
  WriteBytes(file, "held");
  {
    const auto held = OpenSharedReadFile(file);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(OpenSharedReadFile(file), nullptr);
    EXPECT_EQ(ReadBytes(file), "held");
  }
  // Once it is closed, the next writer gets it.
  const auto next = OpenSharedReadFile(file);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->Size(), 4);
}

}  // namespace
}  // namespace kw::platform
