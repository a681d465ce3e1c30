// A call on a disabled source, and a call that every listener refuses before the trace
// object is built, allocate nothing; a line written to the log allocates a few times at
// most. The program counts the allocations of the calling thread through the test
// allocation hooks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/AllocationHooks.h"
#include "support/TempFolder.h"
#include "trace/MemoryListener.h"
#include "trace/MetroTrace.h"
#include "trace/MetroTraceFilter.h"
#include "trace/TileAgentLog.h"
#include "trace/TraceCall.h"
#include "trace/TraceConfiguration.h"
#include "trace/TraceSystem.h"

namespace kw::trace {
namespace {

class TSilencingConfiguration : public TtsCustomConfiguration {
 protected:
  void Load() override { GetItem(itTraceSource, u"KEYWARD_LOG").SetEnabled(false); }
};

const std::u16string Link = u"https://login.example.com/a/rather/long/address/that/is/no/short/string";

TEST(TraceAllocation, ACallOnADisabledSourceAllocatesNothing) {
  TTraceSystem system;
  TtsMemoryListener listener(u"Memory", 1 << 16);
  system.AddListener(&listener, true);
  auto configuration = TtsCustomConfiguration::Create<TSilencingConfiguration>();
  system.SetConfiguration(configuration.get());
  const std::u16string link = u"https://login.example.com/a/rather/long/address/that/is/no/short/string";
  system.TraceSource(u"KEYWARD_LOG");  // the source exists from here on

  const long before = kw::test::ThreadAllocations();
  for (int i = 0; i < 100; ++i) {
    system.TraceSource(u"KEYWARD_LOG").Trace(etInfo, 911, u"FormID: %1, Link: [%2]", {i, link});
  }
  EXPECT_EQ(kw::test::ThreadAllocations() - before, 0);

  // The counter counts: an enabled call allocates.
  configuration->GetItem(itTraceSource, u"KEYWARD_LOG").SetEnabled(true);
  system.TraceSource(u"KEYWARD_LOG").Trace(etInfo, 911, u"FormID: %1, Link: [%2]", {1, link});
  EXPECT_GT(kw::test::ThreadAllocations() - before, 0);
  system.SetConfiguration(nullptr);
}

// The call-site form on the process-wide system, as the program traces.
void TraceAtCallSites(int AFormID) {
  KW_TRACE(etInfo, 911, u"FormID: %1, Link: [%2]", AFormID, Link);
  KW_TRACE_BRACKET(bracket, 911, u"ChooseLogin");
  bracket.Close(u"ChooseLogin << Result: %p", {AFormID > 0});
}

TEST(TraceAllocation, ACallSiteOnADisabledSourceAllocatesNothing) {
  TtsMemoryListener listener(u"CallSites", 1 << 16);
  TraceSystem().AddListener(&listener, true);
  auto configuration = TtsCustomConfiguration::Create<TSilencingConfiguration>();
  TraceSystem().SetConfiguration(configuration.get());
  TraceAtCallSites(0);  // each call site has its source from here on

  const long before = kw::test::ThreadAllocations();
  for (int i = 0; i < 100; ++i) TraceAtCallSites(i);
  EXPECT_EQ(kw::test::ThreadAllocations() - before, 0);

  configuration->GetItem(itTraceSource, ProgramSourceName).SetEnabled(true);
  TraceAtCallSites(1);
  EXPECT_GT(kw::test::ThreadAllocations() - before, 0);
  TraceSystem().SetConfiguration(nullptr);
}

// The program's log set-up, a priority listener behind the Metro filter, and an ordinary
// listener behind one too: a transport event is refused by both before it is built.
TEST(TraceAllocation, ACallThatEveryListenerRefusesAllocatesNothing) {
  TtsMetroTraceFilter filter;
  TtsMemoryListener log(u"Log", 1 << 16);
  log.SetTraceFilter(&filter);
  TtsMemoryListener background(u"Background", 1 << 16);
  background.SetTraceFilter(&filter);
  TtsMemoryListener disabled(u"Disabled", 1 << 16);
  disabled.SetEnabled(false);
  TraceSystem().AddListener(&log, true);
  TraceSystem().AddListener(&background, false);
  TraceSystem().AddListener(&disabled, true);
  const auto trace = [](int32_t AEventID, int AFormID) {
    KW_TRACE(etInfo, AEventID, u"Send: %p, Result: %p", u"TkwmFill", AFormID);
  };
  trace(10010, 0);

  const long before = kw::test::ThreadAllocations();
  for (int i = 0; i < 100; ++i) trace(10010, i);
  EXPECT_EQ(kw::test::ThreadAllocations() - before, 0);

  // The counter counts: an event the filter lets through is built.
  trace(TtsMetroTraceFilter::MetroEventID, 1);
  EXPECT_GT(kw::test::ThreadAllocations() - before, 0);
  EXPECT_NE(log.ExportToText().find(u"Info (911) Send: TkwmFill, Result: 1"), std::u16string::npos);
}

// The shapes of the agent's lines: a bracket, texts and numbers in both placeholder
// modes, a Boolean, left-over arguments, a plain line.
void TraceAFocusChange(int AFormID) {
  KW_TRACE_BRACKET(bracket, 911, u"GetFormInfo");
  KW_METRO_TRACE(u"FormID: %1, Link: [%2]", AFormID, Link);
  KW_METRO_TRACE(u"Password box: [%p], login box: [%p], enabled: %p", u"PasswordBox", u"LoginBox", true);
  KW_METRO_TRACE(u"Elements under the root", AFormID, 64);
  KW_METRO_TRACE(u"-----------------------------------------");
  bracket.Close(u"GetFormInfo << Result: %p", {AFormID > 0});
}

std::u16string ReadLog(const std::u16string& AFile) {
  std::ifstream in(std::filesystem::path(AFile), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::u16string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
  }
  return text;
}

// The program's log, flushed to disk on every line: once the file is open and the first
// lines have been written, each further line allocates at most four times before it is
// written, whatever the shape of its call.
TEST(TraceAllocation, ALineWrittenToTheLogAllocatesAtMostFourTimes) {
  class TConfiguration : public TtsCustomConfiguration {
   protected:
    void Load() override {}
  };
  test::TTempFolder folder;
  auto configuration = TtsCustomConfiguration::Create<TConfiguration>();
  configuration->SetLogsPath(folder.Path());
  TraceSystem().SetConfiguration(configuration.get());
  {
    TTileAgentLog log;
    TraceAFocusChange(0);  // the file is made and opened

    constexpr int FocusChanges = 50, LinesEach = 6;
    const long before = kw::test::ThreadAllocations();
    for (int i = 1; i <= FocusChanges; ++i) TraceAFocusChange(i);
    const double perLine =
        static_cast<double>(kw::test::ThreadAllocations() - before) / (FocusChanges * LinesEach);
    EXPECT_LE(perLine, 4.0);

    const std::u16string text = ReadLog(log.Listener().FileName());
    EXPECT_NE(text.find(u"Info (911) FormID: 50, Link: [" + Link + u"]\r\n"), std::u16string::npos);
    EXPECT_TRUE(text.ends_with(u"Info (911) GetFormInfo << Result: True")) << "the last line";
  }
  TraceSystem().SetConfiguration(nullptr);
}

}  // namespace
}  // namespace kw::trace
