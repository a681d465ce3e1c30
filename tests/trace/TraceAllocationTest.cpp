// A call on a disabled source, and a call that every listener refuses before the trace
// object is built, allocate nothing. The program counts the allocations of the calling
// thread through the test allocation hooks.
#include <gtest/gtest.h>


#include "support/AllocationHooks.h"
#include "trace/MemoryListener.h"
#include "trace/MetroTraceFilter.h"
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

}  // namespace
}  // namespace kw::trace
