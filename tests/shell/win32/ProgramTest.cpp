#include "shell/win32/Program.h"

#include <gtest/gtest.h>

#include "support/win32/UniqueNames.h"
#include "util/CommandLine.h"
#include "util/ScopeExit.h"

namespace kw::shell {
namespace {

TEST(ProcessHaltSwitch, AsksARunningInstanceToEndOnlyWhenTheSwitchIsGiven) {
  struct Case {
    std::u16string_view CommandLine;
    bool Running;
    bool Result;
    int Halts;
  };
  const Case cases[] = {
      {u"TileAgent.exe", true, true, 0},
      {u"TileAgent.exe /halt", true, false, 1},
      {u"TileAgent.exe -HALT", true, false, 1},
      {u"TileAgent.exe /Halt:anything", true, false, 1},
      {u"TileAgent.exe halt", true, true, 0},  // not a switch without its prefix
      {u"TileAgent.exe /halted", true, true, 0},
      // Nobody to ask: nothing is sent, and the process still ends without starting.
      {u"TileAgent.exe /halt", false, false, 0},
  };
  auto restore = ScopeExit([] { SetCommandLineOverride(std::nullopt); });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.CommandLine)) + (c.Running ? " running" : ""));
    const std::u16string suffix = kw::test::UniqueObjectName(u"halt");
    // A send to a window of this thread runs its procedure at once.
    ThOneInstance running(suffix);
    int halts = 0;
    struct THaltCounter {
      int* Count;
      void ehHalt(ThOneInstance&) { ++*Count; }
    } counter{&halts};
    running.SetOnHalt(ThOneInstance::TNotifyEvent::Bind<&THaltCounter::ehHalt>(&counter));
    if (c.Running) {
      ASSERT_FALSE(running.Execute());
    }
    ThOneInstance starting(suffix);
    SetCommandLineOverride(std::u16string(c.CommandLine));
    EXPECT_EQ(ProcessHaltSwitch(starting), c.Result);
    EXPECT_EQ(halts, c.Halts);
  }
}

}  // namespace
}  // namespace kw::shell
