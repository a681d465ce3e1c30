#include "transport/TransportProperties.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "transport/BlockBytes.h"
#include "transport/PropertiesTestFixture.h"
#include "util/Exceptions.h"

namespace kw::transport {
namespace {

using test::Cat;
using test::Entry;
using test::Le32;
using test::Str;
using test::TTestGroup;
using Bytes = std::vector<uint8_t>;

class TransportPropertiesRead : public test::TPropertiesTest {};

TEST_F(TransportPropertiesRead, ReadingMergesIntoTheGroup) {
  TtsProperties group(u"");
  auto* url = group.AddNew<TtsStringProperty>(u"Url");
  auto* kept = group.AddNew<TtsDWORDProperty>(u"Kept");
  kept->SetValue(5);
  url->SetValue(u"old");
  Load(group,
       Cat({Le32(3), Entry("ttsstringPROPERTY", "URL", Str("new")), Entry("TTSBOOLEANPROPERTY", "Fresh", {1}),
            Entry("TtsRectProperty", "Rect", Cat({Le32(1), Le32(2), Le32(3), Le32(4)}))}));

  EXPECT_EQ(url->Value(), u"new");
  EXPECT_FALSE(url->Modified());
  EXPECT_EQ(kept->Value(), 5u) << "a member the block does not mention keeps its value";
  EXPECT_TRUE(kept->Modified()) << "and its flag";
  ASSERT_EQ(group.Count(), 4);
  auto* fresh = dynamic_cast<TtsBooleanProperty*>(group.GetPropertyByIndex(2));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->Name(), u"Fresh");
  EXPECT_TRUE(fresh->Value());
  EXPECT_FALSE(fresh->Modified());
  auto* rect = dynamic_cast<TtsRectProperty*>(group.GetProperty(u"rect"));
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->Value(), (TRect{1, 2, 3, 4}));

  group.SetModified(true);
  kept->SetModified(false);
  Load(group, Le32(0));
  EXPECT_FALSE(group.Modified()) << "the group's own flag ends false";
}

TEST_F(TransportPropertiesRead, ReadingRebuildsEveryClassFromTheRegistry) {
  TtsProperties sent(u"");
  sent.AddNew<TtsStringProperty>(u"S")->SetValue(u"\xD800x");
  sent.AddNew<TtsDWORDProperty>(u"D")->SetValue(4000000000u);
  sent.AddNew<TtsDateTimeProperty>(u"T")->SetValue(45000.25);
  sent.AddNew<TtsBooleanProperty>(u"B")->SetValue(true);
  sent.AddNew<TtsRectProperty>(u"R")->SetValue({-5, -6, 7, 8});
  sent.AddNew<TtsStreamProperty>(u"St")->Value().WriteBuffer("\0\1\2", 3);
  sent.AddNew<TTestGroup>(u"G")->Title->SetValue(u"inner");

  TtsProperties received(u"");
  Load(received, Saved(sent, true));
  ASSERT_EQ(received.Count(), 7);
  EXPECT_EQ(static_cast<TtsStringProperty*>(received.GetProperty(u"S"))->Value(), u"\xD800x");
  EXPECT_EQ(static_cast<TtsDWORDProperty*>(received.GetProperty(u"D"))->Value(), 4000000000u);
  EXPECT_EQ(static_cast<TtsDateTimeProperty*>(received.GetProperty(u"T"))->Value(), 45000.25);
  EXPECT_TRUE(static_cast<TtsBooleanProperty*>(received.GetProperty(u"B"))->Value());
  EXPECT_EQ(static_cast<TtsRectProperty*>(received.GetProperty(u"R"))->Value(), (TRect{-5, -6, 7, 8}));
  auto& stream = static_cast<TtsStreamProperty*>(received.GetProperty(u"St"))->Value();
  ASSERT_EQ(stream.GetSize(), 3);
  char bytes[3];
  stream.ReadBuffer(bytes, 3);
  EXPECT_EQ(std::string(bytes, 3), std::string("\0\1\2", 3));
  auto* group = dynamic_cast<TTestGroup*>(received.GetProperty(u"G"));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->Title->Value(), u"inner");
  for (int32_t i = 0; i < received.Count(); ++i) EXPECT_FALSE(received.GetPropertyByIndex(i)->Modified());
}

TEST_F(TransportPropertiesRead, AMemberOfAnotherClassFailsTheRead) {
  TtsProperties group(u"");
  auto* first = group.AddNew<TtsStringProperty>(u"First");
  auto* url = group.AddNew<TtsStringProperty>(u"Url");
  auto* last = group.AddNew<TtsStringProperty>(u"Last");
  const Bytes block =
      Cat({Le32(3), Entry("TtsStringProperty", "First", Str("read")),
           Entry("TtsDWORDProperty", "url", Le32(1)), Entry("TtsStringProperty", "Last", Str("x"))});
  EXPECT_EQ(LoadError(group, block),
            u"Invalid property class \"TtsDWORDProperty\" with name \"url\" when load from stream.");
  EXPECT_EQ(first->Value(), u"read") << "what came before the failing entry stays read";
  EXPECT_EQ(url->Value(), u"");
  EXPECT_EQ(last->Value(), u"") << "nothing after it is read";
}

TEST_F(TransportPropertiesRead, AnUnregisteredClassFailsTheRead) {
  struct Case {
    std::string className;
    std::u16string message;
  };
  const Case cases[] = {
      {"TtsProperties",
       u"Unknown property class \"TtsProperties\" with name \"Inner\" when load from stream."},
      {"TNoSuchProperty",
       u"Unknown property class \"TNoSuchProperty\" with name \"Inner\" when load from stream."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    TtsProperties group(u"");
    EXPECT_EQ(LoadError(group, Cat({Le32(1), Entry(c.className, "Inner", Le32(0))})), c.message);
    EXPECT_EQ(group.Count(), 0);
  }
}

TEST_F(TransportPropertiesRead, ATruncatedBlockRaisesTheReadError) {
  TtsProperties sent(u"");
  sent.AddNew<TtsStringProperty>(u"Url")->SetValue(u"abc");
  sent.AddNew<TtsRectProperty>(u"Rect")->SetValue({1, 2, 3, 4});
  sent.AddNew<TtsStreamProperty>(u"Data")->Value().WriteBuffer("12345", 5);
  const Bytes whole = Saved(sent, true);
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    TtsProperties received(u"");
    EXPECT_THROW(Load(received, Bytes(whole.begin(), whole.begin() + length)), EReadError);
  }
}

TEST_F(TransportPropertiesRead, HostileCountsAndLengthsRaiseTheReadErrorWithoutAllocating) {
  struct Case {
    const char* name;
    Bytes block;
  };
  const Case cases[] = {
      {"entry count", Le32(0x7FFFFFFF)},
      {"class name length", Cat({Le32(1), Le32(0x7FFFFFF0)})},
      {"name length", Cat({Le32(1), Str("TtsStringProperty"), Le32(0x7FFFFFF0)})},
      {"string value length", Cat({Le32(1), Str("TtsStringProperty"), Str("S"), Le32(0x7FFFFFF0)})},
      {"stream value length", Cat({Le32(1), Str("TtsStreamProperty"), Str("S"), Le32(0x7FFFFFF0)})},
      {"negative stream length", Cat({Le32(1), Str("TtsStreamProperty"), Str("S"), Le32(0xFFFFFFFF)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TtsProperties group(u"");
    EXPECT_THROW(Load(group, c.block), EReadError);
  }
  TtsProperties group(u"");
  Load(group, Le32(0x80000000));
  EXPECT_EQ(group.Count(), 0) << "a negative count reads as an empty block";
}

TEST_F(TransportPropertiesRead, GroupsNestAtMostSixtyFourDeep) {
  // A top-level group whose block holds ADepth - 1 further levels of groups.
  auto nested = [](int ADepth) {
    Bytes block = Le32(0);
    for (int level = 1; level < ADepth; ++level) block = Cat({Le32(1), Entry("TTestGroup", "G", block)});
    return block;
  };
  {
    TtsProperties group(u"");
    Load(group, nested(64));
    auto* inner = group.GetProperty(u"G");
    int depth = 1;
    while (inner) {
      ++depth;
      inner = static_cast<TtsProperties*>(inner)->GetProperty(u"G");
    }
    EXPECT_EQ(depth, 64);
  }
  TtsProperties group(u"");
  EXPECT_THROW(Load(group, nested(65)), EReadError);
  // The limit counts the nesting of one read, not the reads before it.
  TtsProperties again(u"");
  Load(again, nested(64));
}

TEST_F(TransportPropertiesRead, ManyMembersAreFoundIgnoringCase) {
  // Past the length at which the group indexes its names.
  constexpr int Members = 3000;
  Bytes block = Le32(Members + 1);
  for (int i = 0; i < Members; ++i) {
    const std::string name = "Name" + std::to_string(i);
    const Bytes entry = Entry("TtsDWORDProperty", name, Le32(i));
    block.insert(block.end(), entry.begin(), entry.end());
  }
  const Bytes again = Entry("TtsDWORDProperty", "NAME17", Le32(99));
  block.insert(block.end(), again.begin(), again.end());
  TtsProperties group(u"");
  Load(group, block);
  ASSERT_EQ(group.Count(), Members) << "the last entry names an existing member";
  EXPECT_EQ(static_cast<TtsDWORDProperty*>(group.GetProperty(u"name17"))->Value(), 99u);
  EXPECT_EQ(static_cast<TtsDWORDProperty*>(group.GetProperty(u"nAmE2999"))->Value(), 2999u);
  EXPECT_EQ(group.GetProperty(u"Name3000"), nullptr);
  std::unique_ptr<TtsProperty> duplicate = std::make_unique<TtsStringProperty>(u"NAME5");
  EXPECT_FALSE(group.Add(duplicate));
}

}  // namespace
}  // namespace kw::transport
