#include "trace/TraceText.h"

#include <gtest/gtest.h>

#include <set>

#include "util/FileLocations.h"

namespace kw::trace {
namespace {

TEST(TraceText, FillsArgumentsInBothModes) {
  struct Case {
    std::u16string_view message;
    std::vector<std::u16string> args;
    std::u16string_view result;
  };
  const Case cases[] = {
      {u"Name: [%p], Link: [%p]", {u"v"}, u"Name: [v], Link: [%p]"},
      {u"ID: %1", {u"a", u"b"}, u"ID: a [b]"},
      {u"Start", {u"a", u"b"}, u"Start [a, b]"},
      {u"Values %1 %2", {u"x", u"y"}, u"Values x y"},
      {u"Only %1", {u"a", u"b", u"c"}, u"Only a [c, b]"},
      {u"%1 and %1", {u"twice"}, u"twice and twice"},
      {u"%p%p", {u"a", u"b", u"c"}, u"ab [c]"},
      {u"No args %p", {}, u"No args %p"},
      {u"Start", {}, u"Start"},
      {u"100% %1", {u"sure"}, u"100% sure"},
      // Twelve arguments: "%12" is the twelfth, not the first followed by a 2.
      {u"%12|%1|%2",
       {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10", u"11", u"twelve"},
       u"twelve|1|2 [11, 10, 9, 8, 7, 6, 5, 4, 3]"},
      // Two arguments only: "%12" is the first followed by a 2.
      {u"%12", {u"x", u"y"}, u"x2 [y]"},
      // Inserted texts are not searched again.
      {u"[%p] [%p]", {u"%p", u"b"}, u"[%p] [b]"},
      {u"%2 %1", {u"%2", u"B"}, u"B %2"},
      // Left-over texts are separated only after some text: empty ones at the start add
      // nothing, and empty ones alone no brackets.
      {u"Start", {u"", u"b", u"", u"d"}, u"Start [b, , d]"},
      {u"Start", {u"", u""}, u"Start"},
      {u"%2", {u"a", u"b", u""}, u"b [a]"},
      // A number beyond the arguments, or one written with a leading zero, is no placeholder.
      {u"%3 %01 %1", {u"a", u"b"}, u"%3 %01 a [b]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.message)));
    EXPECT_EQ(FillArguments(c.message, c.args), c.result);
  }
}

TEST(TraceText, FormatsALineWithTwoBlanksBeforeTheEventWord) {
  EXPECT_EQ(FormatTraceLine(u"21.12.2026 09:15:02.417", u"KEYWARD_LOG", u"3120", 1, 911, u"ChooseLogin >>"),
            u"21.12.2026 09:15:02.417 [KEYWARD_LOG]<3120>  Info (911) ChooseLogin >>");
  EXPECT_EQ(FormatTraceLine(u"t", u"S", u"1/2", 0, -5, u""), u"t [S]<1/2>  Error (-5) ");
  EXPECT_EQ(EventTypeWord(7), u"Unknown");
}

TEST(TraceText, MasksTheProfileFolderInAnyLetterCase) {
  const std::u16string d(1, PathDelimiter);
  const std::u16string profile = u"C:" + d + u"Users" + d + u"Bob" + d;
  const std::u16string masked = u"C:" + d + u"Users" + d + u"%UserName%" + d;
  const std::u16string lower = u"c:" + d + u"users" + d + u"bob" + d;
  EXPECT_EQ(MaskProfile(u"open " + lower + u"x.txt and " + profile, profile), u"open " + masked + u"x.txt and " + masked);
  EXPECT_EQ(MaskProfile(u"C:" + d + u"Users" + d + u"Bobby", profile), u"C:" + d + u"Users" + d + u"Bobby");
  EXPECT_EQ(MaskProfile(u"anything", u""), u"anything");
}

TEST(TraceText, ActivityIdentifiersAreCrc32sOfFreshGuids) {
  // The standard check value of this CRC-32 for the nine bytes "123456789".
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
  std::set<std::u16string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::u16string id = NewActivityID();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(id.find_first_not_of(u"0123456789"), std::u16string::npos);
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST(TraceText, DebugFilterSearchesAnExpressionOrPlainText) {
  TDebugFilter filter;
  const std::u16string line = u"21.12.2026 09:15:02.417 [KEYWARD_LOG]<1>  Info (911) ChooseLogin >>";
  EXPECT_TRUE(filter.Matches(u"ChooseLogin", line));
  EXPECT_TRUE(filter.Matches(u"Info \\(9\\d+\\)", line));
  EXPECT_FALSE(filter.Matches(u"^ChooseLogin", line));
  EXPECT_FALSE(filter.Matches(u"choosel", line));  // case-sensitive
  // Not a valid expression: searched for as it stands.
  EXPECT_TRUE(filter.Matches(u"Info (911", line));
  EXPECT_FALSE(filter.Matches(u"Info (912", line));
  EXPECT_TRUE(filter.Matches(u"\u00E9t\u00E9|>>", u"x \u00E9t\u00E9 \U0001F600"));
}

TEST(TraceText, DebugFilterSearchesTheStartOfAVeryLongLine) {
  // The standard matcher recurses per character: a whole line of this length would
  // overflow the stack of a thread.
  TDebugFilter filter;
  const std::u16string line = u"start " + std::u16string(100000, u'a');
  EXPECT_FALSE(filter.Matches(u"(a|b)*x", line));
  EXPECT_TRUE(filter.Matches(u"st.*a", line));
}

}  // namespace
}  // namespace kw::trace
