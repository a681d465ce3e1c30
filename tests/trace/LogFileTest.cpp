#include "trace/FileListener.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "support/TempFolder.h"
#include "support/TestClock.h"
#include "trace/MetroTraceFilter.h"
#include "trace/TileAgentLog.h"
#include "trace/TraceObject.h"
#include "trace/TraceSystem.h"
#include "util/CommandLine.h"
#include "util/FileLocations.h"
#include "util/PlatformServices.h"
#include "util/Streams.h"
#include "util/TextFormat.h"

namespace kw::trace {
namespace {

namespace fs = std::filesystem;

// A folder of this test's own, removed afterwards.
class TraceFile : public testing::Test {
 protected:
  void SetUp() override {
    FFolder = fs::path(FTemp.Path()) / "trace";
  }
  void TearDown() override {
    SetCommandLineOverride(std::nullopt);
    fs::remove_all(FFolder);
  }

  std::u16string Path(const fs::path& ARelative) const { return (FFolder / ARelative).u16string(); }

  std::vector<uint8_t> ReadBytes(const std::u16string& AFile) const {
    std::ifstream in(fs::path(AFile), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The file's text after its byte-order mark, which it must start with.
  std::u16string ReadText(const std::u16string& AFile) const {
    const auto bytes = ReadBytes(AFile);
    EXPECT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    return text;
  }

  test::TTempFolder FTemp;
  fs::path FFolder;
};

// 21.12.2025 12:34:56.789 on the test clock.
constexpr TDateTime Stamp = 46012.0 + 45296789.0 / 86400000.0;

TEST_F(TraceFile, WritesEachAcceptedLineAtOnceWithCrLfBetween) {
  test::TTestClock clock(1000, Stamp);
  TTraceSystem system;
  TtsMetroTraceFilter filter;
  const std::u16string file = Path(fs::path("a") / "b" / "c" / "taLog.log");  // folders made as needed
  TtsFileListener listener(u"TAFileListener", 0, file);
  listener.SetTraceFilter(&filter);
  system.AddListener(&listener, true);
  TtsTraceSource& source = system.TraceSource(u"KEYWARD_LOG");

  source.Trace(etInfo, 10010, u"transport");  // refused by the filter: no file
  EXPECT_FALSE(platform::FileExists(file));

  source.BeginActivity(u"42");  // event 0: refused too
  source.Trace(etInfo, 911, u"ChooseLogin >>");
  source.EndActivity();
  const std::u16string first = u"21.12.2025 12:34:56.789 [KEYWARD_LOG]<42>  Info (911) ChooseLogin >>";
  EXPECT_EQ(ReadText(file), first);

  source.Trace(etError, 911, u"Name: [%p], Link: [%p]", {u"v"});
  source.Trace(etInfo, 911, u"Only %1", {u"a", u"b", u"c"});
  const std::u16string thread = IntToStr(platform::CurrentThreadId());
  EXPECT_EQ(ReadText(file),
            first + u"\r\n21.12.2025 12:34:56.789 [KEYWARD_LOG]<" + thread +
                u">  Error (911) Name: [v], Link: [%p]\r\n21.12.2025 12:34:56.789 [KEYWARD_LOG]<" + thread +
                u">  Info (911) Only a [c, b]");
}

// The bytes of the file, for lines with arguments of every kind that the log shows, in
// both placeholder modes, with left-over arguments, a profile folder and a long text.
TEST_F(TraceFile, WritesTheExactBytesOfEachLine) {
  test::TTestClock clock(1000, Stamp);
  TTraceSystem system;
  const std::u16string file = Path("taLog.log");
  TtsFileListener listener(u"TAFileListener", 0, file);
  system.AddListener(&listener, true);
  TtsTraceSource& source = system.TraceSource(u"KEYWARD_LOG");
  TMemoryStream stream;
  const uint8_t streamBytes[] = {0x0A, 0xFF};
  stream.WriteBuffer(streamBytes, 2);
  const std::u16string profile = ProfileFolder();
  ASSERT_GE(profile.size(), 2u) << "the profile folder is part of the test";
  const std::u16string_view withoutDelimiter(profile.data(), profile.size() - 1);
  const std::u16string masked =
      std::u16string(withoutDelimiter.substr(0, withoutDelimiter.find_last_of(PathDelimiter) + 1)) +
      u"%UserName%" + PathDelimiter;
  const std::u16string longText(5000, u'w');

  source.Trace(etInfo, 911, u"Kinds %p %p %p %p %p %p %p",
               {int32_t{-5}, true, 'c', 1.5, TTraceArg::Currency(125000), int64_t{1} << 40, &stream});
  source.Trace(etError, 911, u"%2 then %1, %3", {char16_t{u'w'}, std::string("ansi"), profile + u"f"});
  source.Trace(etInfo, 911, u"Open " + profile + u"x", {longText, u"left", 12});
  source.Trace(etInfo, 911, u"");

  const std::u16string head =
      u"21.12.2025 12:34:56.789 [KEYWARD_LOG]<" + IntToStr(platform::CurrentThreadId()) + u">  ";
  const std::u16string lines[] = {
      head + u"Info (911) Kinds -5 True c 1.5 12.5 1099511627776 0AFF",
      head + u"Error (911) ansi then w, " + masked + u"f",
      // The masked message holds a "%" and no "%p": the numbered mode, last argument first.
      head + u"Info (911) Open " + masked + u"x [12, left, " + longText + u"]",
      head + u"Info (911) ",
  };
  std::vector<uint8_t> expected = {0xFF, 0xFE};
  for (const std::u16string& line : lines) {
    if (expected.size() > 2) expected.insert(expected.end(), {0x0D, 0x00, 0x0A, 0x00});
    for (const char16_t unit : line) {
      expected.push_back(static_cast<uint8_t>(unit & 0xFF));
      expected.push_back(static_cast<uint8_t>(unit >> 8));
    }
  }
  EXPECT_EQ(ReadBytes(file), expected);
}

TEST_F(TraceFile, TheFirstWriteOfARunReplacesTheOldFile) {
  fs::create_directories(FFolder);
  const std::u16string file = Path("taLog.log");
  {
    std::ofstream old(fs::path(file), std::ios::binary);
    old << "\xFF\xFE"
           "o\0l\0d\0";
  }
  fs::permissions(fs::path(file), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);  // read-only: cleared before the delete
  TTraceSystem system;
  {
    TtsFileListener listener(u"Log", 0, file);
    system.AddListener(&listener, true);
    system.TraceSource(u"S").Trace(etInfo, 911, u"new run");
  }
  EXPECT_TRUE(ReadText(file).ends_with(u"Info (911) new run"));
  EXPECT_EQ(ReadText(file).find(u"old"), std::u16string::npos);
  {
    // A later run appends only after it, too, replaced the file.
    TtsFileListener listener(u"Log", 0, file);
    system.AddListener(&listener, true);
    system.TraceSource(u"S").Trace(etInfo, 911, u"third");
    system.TraceSource(u"S").Trace(etInfo, 911, u"fourth");
  }
  const std::u16string text = ReadText(file);
  EXPECT_EQ(text.find(u"new run"), std::u16string::npos);
  EXPECT_NE(text.find(u"third\r\n"), std::u16string::npos);
}

TEST_F(TraceFile, ADebugFilterThatMatchesNothingCreatesNoFile) {
  TTraceSystem system;
  const std::u16string file = Path("taLog.log");
  TtsFileListener listener(u"Log", 0, file);
  system.AddListener(&listener, true);

  SetCommandLineOverride(u"agent.exe /debugfilter:NoSuchLine");
  system.TraceSource(u"S").Trace(etInfo, 911, u"ChooseLogin >>");
  EXPECT_FALSE(platform::FileExists(file));

  SetCommandLineOverride(u"agent.exe \"/debugfilter:Choose(Login|Account) <<\"");
  system.TraceSource(u"S").Trace(etInfo, 911, u"ChooseLogin >>");
  system.TraceSource(u"S").Trace(etInfo, 911, u"ChooseLogin <<");
  const std::u16string text = ReadText(file);
  EXPECT_TRUE(text.ends_with(u"ChooseLogin <<"));
  EXPECT_EQ(text.find(u"\r\n"), std::u16string::npos);  // the only line
}

TEST_F(TraceFile, ADisabledListenerWritesNothing) {
  class TConfiguration : public TtsCustomConfiguration {
   protected:
    void Load() override { GetItem(itListener, u"tafilelistener").SetEnabled(false); }
  };
  auto configuration = TtsCustomConfiguration::Create<TConfiguration>();
  configuration->SetLogsPath(Path("logs"));
  TTraceSystem system;
  system.SetConfiguration(configuration.get());
  TtsFileListener listener(TTileAgentLog::ListenerName, 0, configuration->LogsPath() + u"taLog.log");
  system.AddListener(&listener, true);
  system.TraceSource(u"KEYWARD_LOG").Trace(etInfo, 911, u"unheard");
  EXPECT_FALSE(fs::exists(FFolder / "logs"));
}

TEST_F(TraceFile, EightThreadsWriteEveryLineWhole) {
  TTraceSystem system;
  const std::u16string file = Path("taLog.log");
  TtsFileListener listener(u"Log", 0, file);
  system.AddListener(&listener, true);
  TtsTraceSource& source = system.TraceSource(u"KEYWARD_LOG");
  constexpr int Threads = 8, Lines = 100;
  std::vector<std::thread> threads;
  for (int t = 0; t < Threads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < Lines; ++i) source.Trace(etInfo, 911, u"thread %1 line %2", {t, i});
    });
  }
  for (auto& thread : threads) thread.join();

  const std::u16string text = ReadText(file);
  std::set<std::u16string> seen;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string line = text.substr(start, end - start);
    const size_t message = line.find(u"  Info (911) thread ");
    ASSERT_NE(message, std::u16string::npos) << "a broken line";
    seen.insert(line.substr(message));
    start = end + 2;
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(Threads * Lines));
  EXPECT_EQ(seen.count(u"  Info (911) thread 7 line 99"), 1u);
}

TEST_F(TraceFile, ABufferingListenerWritesItsLinesWhenFlushed) {
  TTraceSystem system;
  const std::u16string file = Path("taLog.log");
  TtsFileListener listener(u"Log", 100000, file);
  system.AddListener(&listener, true);
  TtsTraceSource& source = system.TraceSource(u"S");
  source.Trace(etInfo, 911, u"one");
  source.Trace(etInfo, 911, u"two");
  EXPECT_FALSE(platform::FileExists(file));  // still in the bank
  source.Flush();
  std::u16string text = ReadText(file);
  EXPECT_NE(text.find(u"Info (911) one\r\n"), std::u16string::npos);
  EXPECT_TRUE(text.ends_with(u"Info (911) two"));
  source.Trace(etInfo, 911, u"three");
  source.Flush();
  source.Flush();  // nothing buffered: nothing written
  text = ReadText(file);
  EXPECT_NE(text.find(u"Info (911) two\r\n"), std::u16string::npos);
  EXPECT_TRUE(text.ends_with(u"Info (911) three"));
}

TEST_F(TraceFile, TheProgramsLogWritesEachMetroLineAtOnce) {
  class TConfiguration : public TtsCustomConfiguration {
   protected:
    void Load() override {}
  };
  auto configuration = TtsCustomConfiguration::Create<TConfiguration>();
  configuration->SetLogsPath(Path("logs"));
  TTraceSystem& system = TraceSystem();
  system.SetConfiguration(configuration.get());
  {
    TTileAgentLog log;
    TraceSource(u"KEYWARD_LOG").Trace(etInfo, 10010, u"transport");
    TraceSource(u"KEYWARD_LOG").Trace(etInfo, 911, u"ChooseLogin >>");
    EXPECT_TRUE(
        ReadText(configuration->LogsPath() + u"taLog.log").ends_with(u">  Info (911) ChooseLogin >>"));
    EXPECT_EQ(ReadText(configuration->LogsPath() + u"taLog.log").find(u"transport"), std::u16string::npos);
  }
  system.SetConfiguration(nullptr);
}

TEST(TileAgentLog, WritesTaLogInTheLogsFolderBehindTheMetroFilter) {
  TTraceSystem& system = TraceSystem();
  {
    // No configuration: the file lies in the current folder.
    TTileAgentLog log;
    EXPECT_EQ(log.Listener().FileName(), u"taLog.log");
    EXPECT_EQ(system.GetListener(u"TAFileListener"), &log.Listener());
    TTraceObject object;
    object.SetEventID(10005);
    ASSERT_NE(log.Listener().TraceFilter(), nullptr);
    EXPECT_FALSE(log.Listener().TraceFilter()->Accepts(object));
    object.SetEventID(911);
    EXPECT_TRUE(log.Listener().TraceFilter()->Accepts(object));
  }
  EXPECT_EQ(system.GetListener(u"TAFileListener"), nullptr);

  class TConfiguration : public TtsCustomConfiguration {
   protected:
    void Load() override { SetLogsPath(u"logs"); }
  };
  auto configuration = TtsCustomConfiguration::Create<TConfiguration>();
  system.SetConfiguration(configuration.get());
  {
    TTileAgentLog log;
    EXPECT_EQ(log.Listener().FileName(), configuration->LogsPath() + u"taLog.log");
  }
  system.SetConfiguration(nullptr);
}

}  // namespace
}  // namespace kw::trace
