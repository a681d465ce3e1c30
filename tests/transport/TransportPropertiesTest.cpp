#include "transport/TransportProperties.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <new>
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

class TransportProperties : public test::TPropertiesTest {};

TEST_F(TransportProperties, WritesAStringGroupByteForByte) {
  TtsProperties group(u"");
  group.AddNew<TtsStringProperty>(u"Url")->SetValue(u"abc");
  const Bytes expected = {0x01, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 'T',  't',  's', 'S', 't',
                          'r',  'i',  'n',  'g',  'P',  'r',  'o',  'p',  'e',  'r',  't', 'y', 0x03,
                          0x00, 0x00, 0x00, 'U',  'r',  'l',  0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c'};
  ASSERT_EQ(expected.size(), 39u);
  EXPECT_EQ(Saved(group, false), expected);
  EXPECT_EQ(Saved(group, true), expected);
}

TEST_F(TransportProperties, AnUntouchedGroupWritesNothingButAZeroCountWhenOnlyModifiedIsAsked) {
  TtsProperties group(u"");
  group.AddNew<TtsStringProperty>(u"Url");
  EXPECT_EQ(Saved(group, true), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(Saved(group, false), Cat({Le32(1), Entry("TtsStringProperty", "Url", Str(""))}));
}

TEST_F(TransportProperties, EachLeafClassHasItsValueBytes) {
  struct Case {
    const char* name;
    std::function<void(TtsProperties&)> add;
    Bytes entry;
  };
  const Case cases[] = {
      {"string, non-ASCII",
       [](TtsProperties& g) { g.AddNew<TtsStringProperty>(u"S")->SetValue(u"\u00E9\U0001F600"); },
       Entry("TtsStringProperty", "S", {6, 0, 0, 0, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80})},
      {"DWORD", [](TtsProperties& g) { g.AddNew<TtsDWORDProperty>(u"D")->SetValue(0xFFFFFFFE); },
       Entry("TtsDWORDProperty", "D", {0xFE, 0xFF, 0xFF, 0xFF})},
      {"date-time", [](TtsProperties& g) { g.AddNew<TtsDateTimeProperty>(u"T")->SetValue(2.5); },
       Entry("TtsDateTimeProperty", "T", {0, 0, 0, 0, 0, 0, 4, 0x40})},
      {"Boolean", [](TtsProperties& g) { g.AddNew<TtsBooleanProperty>(u"B")->SetValue(true); },
       Entry("TtsBooleanProperty", "B", {1})},
      {"rectangle",
       [](TtsProperties& g) {
         g.AddNew<TtsRectProperty>(u"Rect")->SetValue({-1, 2, 300, 4});
       },
       Entry("TtsRectProperty", "Rect", Cat({Le32(0xFFFFFFFF), Le32(2), Le32(300), Le32(4)}))},
      {"stream",
       [](TtsProperties& g) { g.AddNew<TtsStreamProperty>(u"Png")->Value().WriteBuffer("\x89PN", 3); },
       Entry("TtsStreamProperty", "Png", {3, 0, 0, 0, 0x89, 'P', 'N'})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TtsProperties group(u"");
    c.add(group);
    EXPECT_EQ(Saved(group, true), Cat({Le32(1), c.entry}));
  }
}

// Setting AStart (the default or not) and then AEqual, AOther and an equal source's Assign.
template <class TProp, class TValue>
void CheckModifiedRules(const TValue& AStart, const TValue& AOther) {
  TProp prop(u"X");
  prop.SetValue(AStart);
  prop.SetModified(false);
  prop.SetValue(AStart);
  EXPECT_FALSE(prop.Modified()) << "an equal value changes nothing";
  prop.SetValue(AOther);
  EXPECT_TRUE(prop.Modified());
  EXPECT_EQ(prop.Value(), AOther);

  TProp source(u"Y");
  source.SetValue(AStart);
  TProp target(u"X");
  target.SetValue(AStart);
  target.SetModified(false);
  target.Assign(&source);
  EXPECT_TRUE(target.Modified()) << "an equal source still marks the property";
  target.SetModified(false);
  target.Assign(nullptr);
  EXPECT_FALSE(target.Modified());
}

TEST_F(TransportProperties, OnlyAChangingValueOrAnAssignMarksALeafModified) {
  {
    SCOPED_TRACE("string");
    CheckModifiedRules<TtsStringProperty>(std::u16string(), std::u16string(u"a"));
  }
  {
    SCOPED_TRACE("string differing in case only");
    CheckModifiedRules<TtsStringProperty>(std::u16string(u"a"), std::u16string(u"A"));
  }
  {
    SCOPED_TRACE("DWORD");
    CheckModifiedRules<TtsDWORDProperty>(0u, 1u);
  }
  {
    SCOPED_TRACE("date-time");
    CheckModifiedRules<TtsDateTimeProperty>(0.0, 1e-9);
  }
  {
    SCOPED_TRACE("Boolean");
    CheckModifiedRules<TtsBooleanProperty>(false, true);
  }
  for (const TRect other : {TRect{1, 0, 0, 0}, TRect{0, 1, 0, 0}, TRect{0, 0, 1, 0}, TRect{0, 0, 0, 1}}) {
    SCOPED_TRACE("rectangle");
    CheckModifiedRules<TtsRectProperty>(TRect{}, other);
  }
}

TEST_F(TransportProperties, AModifiedOnlyWriteLeavesOutEqualSetsAndKeepsAssigns) {
  TtsProperties group(u"");
  group.AddNew<TtsStringProperty>(u"Same")->SetValue(u"");
  auto* assigned = group.AddNew<TtsDWORDProperty>(u"Assigned");
  TtsDWORDProperty zero(u"Zero");
  assigned->Assign(&zero);
  EXPECT_EQ(Saved(group, true), Cat({Le32(1), Entry("TtsDWORDProperty", "Assigned", Le32(0))}));
}

TEST_F(TransportProperties, AssignTakesValuesOnlyFromItsOwnClass) {
  TtsStringProperty text(u"A");
  text.SetValue(u"keep");
  text.SetModified(false);
  TtsDWORDProperty number(u"B");
  number.SetValue(7);
  text.Assign(&number);
  EXPECT_TRUE(text.Modified());
  EXPECT_EQ(text.Value(), u"keep");
}

TEST_F(TransportProperties, NestedGroupsTravelInAModifiedOnlyWriteOnlyWhenSomethingInsideChanged) {
  auto build =
      [](std::function<void(TtsProperties & outer, TtsProperties & inner, TtsProperties & deepest)> AChange) {
        auto root = std::make_unique<TtsProperties>(u"");
        auto* outer = root->AddNew<TtsProperties>(u"Outer");
        outer->AddNew<TtsStringProperty>(u"A");
        auto* inner = outer->AddNew<TtsProperties>(u"Inner");
        inner->AddNew<TtsDWORDProperty>(u"N");
        auto* deepest = inner->AddNew<TtsProperties>(u"Deepest");
        deepest->AddNew<TtsBooleanProperty>(u"F");
        AChange(*outer, *inner, *deepest);
        return root;
      };
  struct Case {
    const char* name;
    std::function<void(TtsProperties&, TtsProperties&, TtsProperties&)> change;
    Bytes bytes;
  };
  const Bytes deepestWithF = Cat({Le32(1), Entry("TtsBooleanProperty", "F", {1})});
  const Case cases[] = {
      {"nothing changed", [](auto&, auto&, auto&) {}, Le32(0)},
      {"a member two levels down",
       [](auto&, auto&, TtsProperties& d) {
         static_cast<TtsBooleanProperty*>(d.GetProperty(u"F"))->SetValue(true);
       },
       Cat({Le32(1),
            Entry("TtsProperties", "Outer",
                  Cat({Le32(1), Entry("TtsProperties", "Inner",
                                      Cat({Le32(1), Entry("TtsProperties", "Deepest", deepestWithF)}))}))})},
      {"the middle group's own flag", [](auto&, TtsProperties& i, auto&) { i.SetModified(true); },
       Cat({Le32(1),
            Entry("TtsProperties", "Outer", Cat({Le32(1), Entry("TtsProperties", "Inner", Le32(0))}))})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = build(c.change);
    EXPECT_EQ(root->Modified(), c.bytes != Le32(0));
    EXPECT_EQ(Saved(*root, true), c.bytes);
  }
}

TEST_F(TransportProperties, WritingLeavesTheStreamAtItsEndAndTheFlagsAsTheyWere) {
  TtsProperties group(u"");
  auto* url = group.AddNew<TtsStringProperty>(u"Url");
  url->SetValue(u"abc");
  TMemoryStream stream;
  stream.WriteBuffer("xy", 2);
  group.SaveToStream(&stream, true);
  EXPECT_EQ(stream.Position(), 2 + 39);
  EXPECT_TRUE(url->Modified());
  group.SaveToStream(nullptr, true);
  group.LoadFromStream(nullptr);
  EXPECT_TRUE(url->Modified());
}

TEST_F(TransportProperties, AddKeepsNamesUniqueIgnoringCase) {
  TtsProperties group(u"");
  auto* url = group.AddNew<TtsStringProperty>(u"Url");
  std::unique_ptr<TtsProperty> second = std::make_unique<TtsDWORDProperty>(u"url");
  EXPECT_FALSE(group.Add(second));
  EXPECT_NE(second, nullptr) << "the caller still owns the refused property";
  std::unique_ptr<TtsProperty> none;
  EXPECT_FALSE(group.Add(none));
  EXPECT_EQ(group.Count(), 1);
  EXPECT_EQ(group.GetProperty(u"URL"), url);
  EXPECT_THROW(group.AddNew<TtsStringProperty>(u"uRL"), Exception);
}

TEST_F(TransportProperties, GroupAssignCopiesMembersOfTheSameNameOnly) {
  TtsProperties source(u"");
  source.AddNew<TtsStringProperty>(u"Url")->SetValue(u"abc");
  source.AddNew<TtsStringProperty>(u"Extra")->SetValue(u"x");
  source.AddNew<TTestGroup>(u"Group")->Title->SetValue(u"title");

  TtsProperties target(u"");
  auto* url = target.AddNew<TtsStringProperty>(u"URL");
  auto* group = target.AddNew<TTestGroup>(u"Group");
  target.Assign(&source);
  EXPECT_EQ(url->Value(), u"abc");
  EXPECT_EQ(target.Count(), 2) << "members the receiver lacks are not created";
  EXPECT_TRUE(group->Modified());
  EXPECT_EQ(group->Title->Value(), u"") << "a nested group only becomes modified";
  EXPECT_FALSE(group->Title->Modified());
}

TEST_F(TransportProperties, TheRegistryHoldsTheLeafClassesInOrder) {
  const auto& entries = PropertyClasses()->Entries();
  const std::u16string_view expected[] = {u"TtsStringProperty",  u"TtsDWORDProperty", u"TtsDateTimeProperty",
                                          u"TtsBooleanProperty", u"TtsRectProperty",  u"TtsStreamProperty"};
  ASSERT_GE(entries.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(entries[i].ClassName, expected[i]);
  EXPECT_EQ(PropertyClasses()->GetClassByName(u"TtsProperties"), nullptr);

  const auto count = entries.size();
  RegisterPropertyClass<TtsStringProperty>();
  EXPECT_EQ(PropertyClasses()->Entries().size(), count);
  auto created = PropertyClasses()->GetClassByName(u"tTESTgroup")->Create(u"Named");
  EXPECT_EQ(created->GetClassName(), u"TTestGroup");
  EXPECT_EQ(created->Name(), u"Named");
}

TEST_F(TransportProperties, AStringValueIsOverwrittenBeforeItIsReleased) {
  // Values this short live inside the object, so the storage shows what destruction left
  // there: also the tail of a longer value that a shorter one was read over.
  alignas(TtsStringProperty) unsigned char storage[sizeof(TtsStringProperty)];
  auto* prop = new (storage) TtsStringProperty(u"P");
  prop->SetValue(u"s\u00E9cret");
  Load(*prop, Str("pw"));
  ASSERT_EQ(prop->Value(), u"pw");
  const auto* value = reinterpret_cast<const unsigned char*>(prop->Value().data());
  const auto offset = value - storage;
  ASSERT_GE(offset, 0);
  ASSERT_LE(offset + 12, static_cast<std::ptrdiff_t>(sizeof(storage)));
  prop->~TtsStringProperty();
  std::u16string left(6, u'\0');
  std::memcpy(left.data(), storage + offset, 12);
  EXPECT_EQ(left, u"??????");
}

}  // namespace
}  // namespace kw::transport
