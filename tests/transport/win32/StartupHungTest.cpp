// A main process that takes the trace configuration request and never answers it holds the
// agent's start-up for the request's 13 s time-out, and no longer: the agent then starts
// with its defaults. A program of its own, so that the wait runs beside the other tests.
#include <gtest/gtest.h>

#include <optional>

#include <nlohmann/json.hpp>

#include "StartupProbe.h"
#include "support/TempFolder.h"
#include "support/win32/ReferenceMainProcess.h"
#include "support/win32/UniqueNames.h"
#include "util/TextConversion.h"

namespace kw::transport {
namespace {

using nlohmann::json;

TEST(StartupConfiguration, AHungAnswerLeavesTheDefaults) {
  kw::test::TTempFolder current;
  const std::u16string logs = current.CreateSubfolder(u"logs");
  const std::u16string section = kw::test::UniqueObjectName(u"kwCaptionButtonInfo");
  kw::test::TReferenceMainProcess core({{"captionButtonSection", Utf16ToUtf8(section)},
                                        {"traceConfiguration",
                                         {{"answer", "hung"},
                                          {"traceSources", {{{"name", "KEYWARD_LOG"}, {"enabled", false}}}},
                                          {"logsPath", Utf16ToUtf8(logs)}}}});
  const std::optional<test::TStartupProbeResult> result = test::RunStartupProbe(section, current.Path());
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->ProgramSource);
  EXPECT_EQ(result->LogsPath, u"");
  EXPECT_TRUE(test::LogHasProbeLine(current.PathOf(u"taLog.log")));
  const std::optional<json> received = core.WaitFor("received");
  ASSERT_TRUE(received);
  EXPECT_EQ(received->value("class", ""), "TkwmTraceConfiguration");
  EXPECT_TRUE(received->value("queued", false));
}

}  // namespace
}  // namespace kw::transport
