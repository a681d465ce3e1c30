#include "util/CommandLine.h"

#include <gtest/gtest.h>

#include "util/FileLocations.h"

namespace kw {
namespace {

TEST(CommandLine, SplitsTokensAtBlanksOutsideQuotes) {
  EXPECT_EQ(CmdLineTokens(u"  \"C:\\Program Files\\Tile\\TileAgent.exe\"\t/debugfilter:\"a b\" -halt  "),
            (std::vector<std::u16string>{u"C:\\Program Files\\Tile\\TileAgent.exe", u"/debugfilter:a b", u"-halt"}));
  EXPECT_EQ(CmdLineTokens(u"a\x01" u"b"), (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(CmdLineTokens(u""), std::vector<std::u16string>{});
  EXPECT_EQ(CmdLineParam(u"prog one \"two words\"", 2), u"two words");
  EXPECT_EQ(CmdLineParam(u"prog one", 2), u"");
}

TEST(CommandLine, FindsSwitchesIgnoringCaseAndKeepsTheirValues) {
  struct Case {
    std::u16string_view commandLine, name;
    bool present;
    std::u16string_view value;
  };
  const Case cases[] = {
      {u"agent.exe /HALT", u"halt", true, u""},
      {u"agent.exe -halt", u"halt", true, u""},
      {u"agent.exe /Halt:anything", u"halt", true, u"anything"},
      {u"agent.exe halt", u"halt", false, u""},
      {u"agent.exe", u"halt", false, u""},
      // A folder in the program's own path is no switch.
      {u"C:\\x-halt\\agent.exe", u"halt", false, u""},
      {u"agent.exe \"/debugfilter:Info (911)\"", u"debugfilter", true, u"Info (911)"},
      {u"agent.exe /debugfilter=a:b", u"debugfilter", true, u"a:b"},
      {u"agent.exe /debugfilter:a=b", u"debugfilter", true, u"a=b"},
      {u"agent.exe /debugfilterX", u"debugfilter", false, u""},
      {u"agent.exe /debugfilterX", u"DebugFilterX", true, u""},
      {u"agent.exe /a:1 /b:2 /a:3", u"a", true, u"1"},
      {u"agent.exe / -", u"", false, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.commandLine)));
    EXPECT_EQ(CmdLineSwitchPresent(c.commandLine, c.name), c.present);
    EXPECT_EQ(CmdLineSwitchValue(c.commandLine, c.name), c.value);
  }
}

TEST(CommandLine, ReadsTheProcessCommandLine) {
  // The test runner starts this program with --gtest_brief=1: a switch named "-gtest_brief".
  EXPECT_TRUE(CmdLineSwitchPresent(u"-GTEST_BRIEF"));
  EXPECT_EQ(CmdLineSwitchValue(u"-gtest_brief"), u"1");
  EXPECT_FALSE(CmdLineSwitchPresent(u"halt"));
  EXPECT_EQ(CmdLineParam(0), ExecutablePath());
  EXPECT_EQ(CmdLineParam(-1), ExecutablePath());
}

TEST(CommandLine, AnOverrideIsReadInPlaceOfTheProcessCommandLineAndChangesTheVersion) {
  const uint64_t before = CommandLineVersion();
  EXPECT_EQ(CommandLineVersion(), before);  // reading changes nothing
  SetCommandLineOverride(u"agent.exe /debugfilter:Login");
  const uint64_t overridden = CommandLineVersion();
  EXPECT_NE(overridden, before);
  EXPECT_EQ(CmdLineSwitchValue(u"debugfilter"), u"Login");
  SetCommandLineOverride(u"agent.exe /debugfilter:Login");  // the same text is a new version too
  EXPECT_NE(CommandLineVersion(), overridden);
  SetCommandLineOverride(std::nullopt);
  EXPECT_FALSE(CmdLineSwitchPresent(u"debugfilter"));
  EXPECT_TRUE(CmdLineSwitchPresent(u"-gtest_brief"));
}

}  // namespace
}  // namespace kw
