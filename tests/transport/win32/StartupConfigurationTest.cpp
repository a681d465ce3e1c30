// The trace configuration the agent asks the main process for as it starts: a real start-up
// in a process of its own, against kwcore.exe, the reference main process, answering as
// each case says.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "StartupProbe.h"
#include "support/TempFolder.h"
#include "support/win32/ReferenceMainProcess.h"
#include "support/win32/UniqueNames.h"
#include "util/TextConversion.h"

namespace kw::transport {
namespace {

using kw::test::TReferenceMainProcess;
using nlohmann::json;
using test::TStartupProbeResult;

json Item(const char* AName, bool AEnabled) { return {{"name", AName}, {"enabled", AEnabled}}; }

struct Case {
  const char* name;
  // How the main process answers (its scenario's "traceConfiguration"); null: there is no
  // main process at all.
  json traceConfiguration;
  // Rules of its own, which come before that answer.
  json answers;
  // The folder the log is in; empty: unknown, so the probe's current folder.
  std::u16string logsFolder;
  bool written;
  bool programSource;
  bool otherSource;
  bool logListener;
};

TEST(StartupConfiguration, TheAnswerSwitchesSourcesAndListenersAndPlacesTheLog) {
  kw::test::TTempFolder folder;
  const std::u16string logs = folder.CreateSubfolder(u"logs");
  const json logsPath = Utf16ToUtf8(logs);
  const json none = json::array();
  const json answered = {{"traceSources", {Item("KEYWARD_LOG", true), Item("OtherSource", false)}},
                         {"listeners", {Item("TAFileListener", true)}},
                         {"logsPath", logsPath}};
  // A member of the sources' group that is no configuration item, beside one that is.
  const json strayMember = json::array(
      {{{"class", "TkwmTraceConfiguration"},
        {"result",
         {{{"class", "TcfgItems"},
           {"name", "TraceSources"},
           {"value",
            {{{"class", "TtsStringProperty"}, {"name", "KEYWARD_LOG"}, {"value", "off"}},
             {{"class", "TcfgItem"},
              {"name", "OtherSource"},
              {"value", {{{"class", "TtsBooleanProperty"}, {"name", "Enabled"}, {"value", false}}}}}}}}}}}});
  const Case cases[] = {
      {"answered", answered, none, logs, true, true, false, true},
      {"no main process", nullptr, none, u"", true, true, true, true},
      {"an answer that changes nothing", {{"answer", "none"}}, none, u"", true, true, true, true},
      {"a malformed answer",
       {{"answer", "truncated"}, {"logsPath", logsPath}},
       none,
       u"",
       true,
       true,
       true,
       true},
      {"an answer that claims a result that is not there",
       {{"answer", "missing"}, {"logsPath", logsPath}},
       none,
       u"",
       true,
       true,
       true,
       true},
      {"a main process that ends while it answers", {{"answer", "exit"}}, none, u"", true, true, true, true},
      // Never at the root of a drive.
      {"an empty folder", {{"logsPath", ""}}, none, u"", true, true, true, true},
      // Item names compare ignoring letter case.
      {"KEYWARD_LOG off",
       {{"traceSources", {Item("keyward_log", false)}}, {"logsPath", logsPath}},
       none,
       logs,
       false,
       false,
       true,
       true},
      {"the log listener off",
       {{"listeners", {Item("TAFileListener", false)}}, {"logsPath", logsPath}},
       none,
       logs,
       false,
       true,
       true,
       false},
      {"a member that is no item", {{"answer", "none"}}, strayMember, u"", true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kw::test::TTempFolder current;
    const std::u16string section = kw::test::UniqueObjectName(u"kwCaptionButtonInfo");
    std::unique_ptr<TReferenceMainProcess> core;
    if (!c.traceConfiguration.is_null()) {
      core = std::make_unique<TReferenceMainProcess>(json{{"captionButtonSection", Utf16ToUtf8(section)},
                                                          {"answers", c.answers},
                                                          {"traceConfiguration", c.traceConfiguration}});
    }
    const std::optional<TStartupProbeResult> result = test::RunStartupProbe(section, current.Path());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ProgramSource, c.programSource);
    EXPECT_EQ(result->OtherSource, c.otherSource);
    EXPECT_EQ(result->LogListener, c.logListener);
    EXPECT_EQ(result->LogsPath, c.logsFolder.empty() ? u"" : c.logsFolder + u"\\");
    EXPECT_EQ(result->LogFile, c.logsFolder.empty() ? u"taLog.log" : c.logsFolder + u"\\taLog.log");
    const std::u16string logFolder = c.logsFolder.empty() ? current.Path() : c.logsFolder;
    EXPECT_EQ(test::LogHasProbeLine(logFolder + u"\\taLog.log"), c.written);
    // The log is where the answer says, and only there.
    if (!c.logsFolder.empty()) {
      EXPECT_FALSE(test::LogHasProbeLine(current.PathOf(u"taLog.log")));
    }
    std::filesystem::remove(std::filesystem::path(logs + u"\\taLog.log"));
    if (core) {
      EXPECT_TRUE(core->WaitFor([](const json& ALine) {
        return ALine.value("event", "") == "received" && ALine.value("class", "") == "TkwmTraceConfiguration";
      }));
    }
  }
}

}  // namespace
}  // namespace kw::transport
