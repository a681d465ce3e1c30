#include "properties/Properties.h"

#include <gtest/gtest.h>

#include <functional>

#include "StorageBytes.h"
#include "properties/PropertyClasses.h"
#include "properties/StreamStorage.h"
#include "properties/ValueProperties.h"
#include "support/TestStreams.h"
#include "util/TextConversion.h"
#include "util/TextFormat.h"

namespace kw::properties {
namespace {

using test::TStorageBytes;

std::vector<uint8_t> Save(TkwCustomProperty& AProperty) {
  TMemoryStream stream;
  TkwStreamStorage storage(stream);
  AProperty.SaveToStorage(&storage);
  return kw::test::Bytes(stream);
}

void Load(TkwCustomProperty& AProperty, const std::vector<uint8_t>& ABytes) {
  TMemoryStream stream;
  kw::test::Fill(stream, ABytes);
  TkwStreamStorage storage(stream);
  AProperty.LoadFromStorage(&storage);
}

template <class TException>
std::u16string MessageOf(const std::function<void()>& AAction) {
  try {
    AAction();
  } catch (const TException& e) {
    return e.Message();
  }
  return u"(nothing raised)";
}

TEST(Properties, FindsChildrenIgnoringCaseAndRefusesDuplicateNames) {
  TkwProperties list(u"List");
  auto& value = list.AddNew<TkwIntegerProperty>(u"value");
  EXPECT_EQ(value.Parent(), &list);
  EXPECT_EQ(list.GetItems(u"VALUE"), &value);
  EXPECT_EQ(list.GetItems(u"Other"), nullptr);
  EXPECT_EQ(list.Add(nullptr), nullptr);
  EXPECT_EQ(MessageOf<EkwPropertyError>([&] { list.AddNew<TkwStringProperty>(u"Value"); }),
            u"Property with name [Value] already exists in Properties");
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetPropertyByIndex(0), &value);
  EXPECT_EQ(list.GetPropertyByIndex(1), nullptr);
  EXPECT_EQ(list.GetPropertyByIndex(-1), nullptr);
}

TEST(Properties, RenamingMarksModifiedAndKeepsNamesUnique) {
  TkwProperties list(u"List");
  auto& a = list.AddNew<TkwIntegerProperty>(u"A");
  list.AddNew<TkwIntegerProperty>(u"B");
  list.SetModified(false);
  a.SetName(u"A");
  EXPECT_FALSE(a.Modified());
  a.SetName(u"a");  // its own name in another case is no duplicate
  EXPECT_TRUE(a.Modified());
  EXPECT_EQ(MessageOf<EkwPropertyError>([&] { a.SetName(u"b"); }),
            u"Property with name [b] already exists in Properties");
  EXPECT_EQ(a.Name(), u"a");
}

TEST(Properties, RemoveFreesTheChildOfThatNameAndClearEmptiesTheList) {
  TkwProperties list(u"List");
  list.AddNew<TkwIntegerProperty>(u"A");
  list.AddNew<TkwIntegerProperty>(u"B");
  list.SetModified(false);
  const TkwIntegerProperty stranger(u"Zzz");
  list.Remove(&stranger);
  list.Remove(nullptr);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_FALSE(list.Modified());
  // Found by name: another object of that name removes the child.
  const TkwStringProperty namesake(u"a");
  list.Remove(&namesake);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_TRUE(list.Modified());
  list.Remove(list.GetItems(u"B"));
  EXPECT_EQ(list.Count(), 0);

  list.AddNew<TkwIntegerProperty>(u"C").SetValue(1);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.Modified());
}

TEST(Properties, FindsChildrenByNameAfterRenamesRemovalsAndClear) {
  // Long lists find names through an index, short ones by searching: both stay right.
  for (const int count : {4, 100}) {
    SCOPED_TRACE(count);
    TkwProperties list(u"List");
    for (int i = 0; i < count; ++i) list.AddNew<TkwIntegerProperty>(u"C" + IntToStr(i));
    TkwCustomProperty* second = list.GetItems(u"c1");
    TkwCustomProperty* third = list.GetItems(u"c2");
    ASSERT_NE(second, nullptr);
    second->SetName(u"Renamed");
    EXPECT_EQ(list.GetItems(u"RENAMED"), second);
    EXPECT_EQ(list.GetItems(u"C1"), nullptr);
    EXPECT_THROW(second->SetName(u"c2"), EkwPropertyError);
    list.AddNew<TkwIntegerProperty>(u"c1");
    EXPECT_EQ(list.IndexOf(u"C1"), count);

    list.Remove(list.GetItems(u"C0"));
    EXPECT_EQ(list.IndexOf(u"c2"), 1);
    EXPECT_EQ(list.GetItems(u"c2"), third);
    EXPECT_EQ(list.GetItems(u"C0"), nullptr);

    list.Clear();
    EXPECT_EQ(list.GetItems(u"c2"), nullptr);
    auto& again = list.AddNew<TkwIntegerProperty>(u"C2");
    EXPECT_EQ(list.GetItems(u"c2"), &again);
  }
}

TEST(Properties, ExtractAllTakesTheChildrenOutWithoutFreeingThem) {
  // Short and indexed lists alike.
  for (const int count : {3, 40}) {
    SCOPED_TRACE(count);
    TkwProperties list(u"List");
    for (int i = 0; i < count; ++i) list.AddNew<TkwIntegerProperty>(u"C" + IntToStr(i)).SetValue(i);
    std::vector<std::unique_ptr<TkwCustomProperty>> taken;
    taken.push_back(std::make_unique<TkwStringProperty>(u"Before"));
    list.ExtractAll(taken);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.Modified());
    EXPECT_EQ(list.GetItems(u"c1"), nullptr);
    ASSERT_EQ(taken.size(), static_cast<size_t>(count) + 1);
    EXPECT_EQ(taken[0]->Name(), u"Before");
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(taken[i + 1]->Name(), u"C" + IntToStr(i));
      EXPECT_EQ(taken[i + 1]->Parent(), nullptr);
      EXPECT_EQ(static_cast<TkwIntegerProperty&>(*taken[i + 1]).Value(), i);
    }
    // A child taken out may come back under another name, and its old one is free.
    taken[2]->SetName(u"C0");
    const TkwCustomProperty* back = list.Add(std::move(taken[2]));
    EXPECT_EQ(list.GetItems(u"c0"), back);
    list.AddNew<TkwIntegerProperty>(u"C1");
    EXPECT_EQ(list.Count(), 2);
  }
}

TEST(Properties, ModifiedCoversTheWholeTree) {
  TkwProperties root(u"Root");
  auto& args = root.AddNew<TkwProperties>(u"Args");
  auto& number = args.AddNew<TkwIntegerProperty>(u"0");
  EXPECT_FALSE(root.Modified());
  number.SetValue(0);
  EXPECT_FALSE(root.Modified()) << "setting the value it has changes nothing";
  number.SetValue(5);
  EXPECT_TRUE(number.Modified());
  EXPECT_TRUE(args.Modified());
  EXPECT_TRUE(root.Modified());

  root.SetModified(true);
  root.SetModified(false);
  EXPECT_FALSE(number.Modified());
  EXPECT_FALSE(root.Modified());

  root.SetModified(true);
  EXPECT_FALSE(args.Modified()) << "True marks only the list itself";

  number.SetValue(6);
  Save(root);
  EXPECT_FALSE(root.Modified());
  EXPECT_FALSE(number.Modified());
}

TEST(Properties, AsStringJoinsTheChildren) {
  TkwProperties list(u"List");
  EXPECT_EQ(list.AsString(), u"");
  list.AddNew<TkwStringProperty>(u"S").SetValue(u"text");
  list.AddNew<TkwIntegerProperty>(u"I").SetValue(-3);
  auto& inner = list.AddNew<TkwProperties>(u"Inner");
  inner.AddNew<TkwBooleanProperty>(u"B").SetValue(true);
  inner.AddNew<TkwCharProperty>(u"C").SetValue(u'x');
  EXPECT_EQ(list.AsString(), u"text, -3, True, x");
}

TEST(Properties, EqualListsHaveEqualChildrenOfTheSameNames) {
  auto make = [](std::u16string_view AName, bool AReversed) {
    auto list = std::make_unique<TkwProperties>(AName);
    if (AReversed) list->AddNew<TkwStringProperty>(u"S").SetValue(u"x");
    list->AddNew<TkwIntegerProperty>(u"I").SetValue(1);
    if (!AReversed) list->AddNew<TkwStringProperty>(u"s").SetValue(u"x");
    return list;
  };
  const auto list = make(u"List", false);
  EXPECT_TRUE(list->IsEqual(*make(u"LIST", true))) << "names ignore case, the order does not count";
  EXPECT_FALSE(list->IsEqual(*make(u"Other", false)));
  EXPECT_FALSE(list->Compare(nullptr));

  auto differentValue = make(u"List", false);
  static_cast<TkwIntegerProperty*>(differentValue->GetItems(u"I"))->SetValue(2);
  EXPECT_FALSE(list->IsEqual(*differentValue));

  auto moreChildren = make(u"List", false);
  moreChildren->AddNew<TkwIntegerProperty>(u"J");
  EXPECT_FALSE(list->IsEqual(*moreChildren));

  TkwStringProperties sameNameOtherClass(u"List");
  EXPECT_FALSE(TkwProperties(u"List").IsEqual(sameNameOtherClass));
}

TEST(Properties, AnEmptyListIsItsCount) {
  TkwProperties list(u"List");
  EXPECT_EQ(Save(list), (std::vector<uint8_t>{0, 0, 0, 0}));
  list.SaveToStorage(nullptr);
  list.LoadFromStorage(nullptr);
}

TEST(Properties, LoadingUpdatesNamedChildrenAddsMissingOnesAndKeepsTheRest) {
  const auto bytes = TStorageBytes()
                         .Int(2)
                         .Child(u"number", u"tkwintegerproperty")  // class names ignore case too
                         .Int(42)
                         .Child(u"Text", u"TkwStringProperty")
                         .Str(u"new")
                         .Bytes();
  TkwProperties list(u"List");
  auto& number = list.AddNew<TkwIntegerProperty>(u"Number");
  auto& kept = list.AddNew<TkwBooleanProperty>(u"Kept");
  kept.SetValue(true);
  Load(list, bytes);
  EXPECT_EQ(number.Value(), 42);
  EXPECT_TRUE(kept.Value());
  ASSERT_EQ(list.Count(), 3);
  auto* text = dynamic_cast<TkwStringProperty*>(list.GetPropertyByIndex(2));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Name(), u"Text");
  EXPECT_EQ(text->Value(), u"new");
  EXPECT_EQ(text->Parent(), &list);
}

TEST(Properties, LoadingRefusesClassesTheListCannotTake) {
  TkwProperties list(u"List");
  auto& number = list.AddNew<TkwIntegerProperty>(u"Number");
  const auto wrongClass = TStorageBytes()
                              .Int(2)
                              .Child(u"Number", u"TkwIntegerProperty")
                              .Int(7)
                              .Child(u"NUMBER", u"TkwStringProperty")
                              .Str(u"x")
                              .Bytes();
  EXPECT_EQ(MessageOf<EkwPropertyError>([&] { Load(list, wrongClass); }),
            u"Invalid property class \"TkwStringProperty\" with name \"NUMBER\" when load from stream.");
  EXPECT_EQ(number.Value(), 7) << "what was read before the error stays";

  const auto unknownClass = TStorageBytes().Int(1).Child(u"When", u"TkwNoSuchProperty").Bytes();
  EXPECT_EQ(MessageOf<EkwPropertyError>([&] { Load(list, unknownClass); }),
            u"Unknown property class \"TkwNoSuchProperty\" with name \"When\" when load.");
}

TEST(Properties, DateTimesLoadOnlyIntoChildrenTheListMade) {
  const auto bytes =
      TStorageBytes().Int(1).Child(u"TimeStamp", u"TkwDateTimeProperty").Double(46000.5).Bytes();
  TkwProperties empty(u"List");
  EXPECT_EQ(MessageOf<EkwPropertyError>([&] { Load(empty, bytes); }),
            u"Unknown property class \"TkwDateTimeProperty\" with name \"TimeStamp\" when load.");
  TkwProperties prepared(u"List");
  auto& stamp = prepared.AddNew<TkwDateTimeProperty>(u"TimeStamp");
  Load(prepared, bytes);
  EXPECT_EQ(stamp.Value(), 46000.5);
}

// Keeps no names or class names, so that loading relies on the list's own children.
class TNamelessStorage final : public TkwStreamStorage {
 public:
  using TkwStreamStorage::TkwStreamStorage;
  bool ReadPropertyName(std::u16string_view ADefault, std::u16string& AValue) override {
    AValue = ADefault;
    return false;
  }
  bool ReadPropertyType(std::u16string_view ADefault, std::u16string& AValue) override {
    AValue = ADefault;
    return false;
  }
  void WritePropertyName(std::u16string_view) override {}
  void WritePropertyType(std::u16string_view) override {}
};

TEST(Properties, UnreadableNamesAndTypesDefaultToTheListsOwnChildren) {
  TkwProperties source(u"List");
  source.AddNew<TkwIntegerProperty>(u"A").SetValue(1);
  source.AddNew<TkwStringProperty>(u"B").SetValue(u"b");
  TMemoryStream stream;
  TNamelessStorage storage(stream);
  source.SaveToStorage(&storage);
  EXPECT_EQ(kw::test::Bytes(stream), TStorageBytes().Int(2).Int(1).Str(u"b").Bytes());

  TkwProperties target(u"List");
  auto& a = target.AddNew<TkwIntegerProperty>(u"A");
  auto& b = target.AddNew<TkwStringProperty>(u"B");
  stream.SetPosition(0);
  target.LoadFromStorage(&storage);
  EXPECT_EQ(a.Value(), 1);
  EXPECT_EQ(b.Value(), u"b");

  // A second record that no child of the list can name is not loaded anywhere.
  TkwProperties shorter(u"List");
  auto& only = shorter.AddNew<TkwIntegerProperty>(u"A");
  kw::test::Fill(stream, TStorageBytes().Int(2).Int(1).Int(2).Bytes());
  EXPECT_THROW(shorter.LoadFromStorage(&storage), EReadError);
  EXPECT_EQ(only.Value(), 1);
  EXPECT_EQ(shorter.Count(), 1);
}

TEST(Properties, AnExhaustedStorageLeavesAListOfListsAsItIs) {
  TkwProperties list(u"List");
  list.AddNew<TkwProperties>(u"Inner").AddNew<TkwProperties>(u"Innermost");
  Load(list, {});
  EXPECT_EQ(list.Count(), 1);
}

// A chain of ADepth lists, each the only child of the one before.
std::unique_ptr<TkwProperties> Chain(int ADepth) {
  auto root = std::make_unique<TkwProperties>(u"0");
  TkwProperties* last = root.get();
  for (int i = 1; i < ADepth; ++i) last = &last->AddNew<TkwProperties>(IntToStr(i));
  return root;
}

TEST(Properties, ARecordNobodyCanNameEndsTheLoad) {
  // The list promises more records than follow; once the stream runs dry, every further
  // record would default to the empty name, and so to the big child named "", again and again.
  TStorageBytes hostile;
  hostile.Int(1500).Child(u"", u"TkwProperties").Int(300);
  for (int i = 0; i < 300; ++i) hostile.Child(IntToStr(i), u"TkwProperties").Int(0);
  TkwProperties list(u"Args");
  EXPECT_THROW(Load(list, hostile.Bytes()), EReadError);
  EXPECT_EQ(list.Count(), 1);

  TkwProperties empty(u"Args");
  EXPECT_THROW(Load(empty, TStorageBytes().Int(0x7FFFFFFF).Bytes()), EReadError);
}

TEST(Properties, LoadsListsNestedSixtyFourDeepButNoDeeper) {
  {
    const auto bytes = Save(*Chain(64));
    TkwProperties loaded(u"0");
    Load(loaded, bytes);
    EXPECT_TRUE(loaded.IsEqual(*Chain(64)));
  }
  {
    const auto bytes = Save(*Chain(65));
    TkwProperties loaded(u"0");
    EXPECT_THROW(Load(loaded, bytes), EReadError);
  }
  {
    // A hostile stream nests a hundred thousand lists in a megabyte.
    TStorageBytes hostile;
    for (int i = 0; i < 100000; ++i) hostile.Int(1).Child(u"", u"TkwProperties");
    hostile.Int(0);
    TkwProperties loaded(u"0");
    EXPECT_THROW(Load(loaded, hostile.Bytes()), EReadError);
  }
  // The failed loads left no depth behind.
  TkwProperties again(u"0");
  Load(again, Save(*Chain(64)));
  EXPECT_TRUE(again.IsEqual(*Chain(64)));
}

TEST(Properties, RegistryHoldsTheClassesInOrder) {
  std::vector<std::u16string_view> names;
  for (const auto& entry : KwPropertyClasses()->Entries()) names.push_back(entry.ClassName);
  const std::vector<std::u16string_view> expected = {
      u"TkwProperties",       u"TkwStringProperty",   u"TkwStringProperties", u"TkwAnsiStringProperty",
      u"TkwBooleanProperty",  u"TkwIntegerProperty",  u"TkwByteProperty",     u"TkwWordProperty",
      u"TkwExtendedProperty", u"TkwCurrencyProperty", u"TkwInt64Property",    u"TkwAnsiCharProperty",
      u"TkwCharProperty",     u"TkwStreamProperty"};
  EXPECT_EQ(names, expected);
  for (const auto& entry : KwPropertyClasses()->Entries()) {
    SCOPED_TRACE(Utf16ToUtf8(entry.ClassName));
    const auto made = entry.Create(u"Made");
    EXPECT_EQ(made->GetClassName(), entry.ClassName);
    EXPECT_EQ(made->Name(), u"Made");
    EXPECT_FALSE(made->Modified());
  }
  EXPECT_EQ(KwPropertyClasses()->GetClassByName(u"TKWSTRINGPROPERTY")->ClassName, u"TkwStringProperty");
  EXPECT_EQ(KwPropertyClasses()->GetClassByName(u"TkwDateTimeProperty"), nullptr);
}

TEST(StringProperties, HoldsTextsAndChecksTheKind) {
  TkwStringProperties texts(u"Texts");
  TkwStringProperty* added = texts.Add(std::make_unique<TkwStringProperty>(u"A"));
  added->SetValue(u"a");
  EXPECT_EQ(texts.GetItems(u"a"), added);
  EXPECT_EQ(texts.GetItems(u"none"), nullptr);
  // A storage can still put another kind into the list; asking for it as text fails.
  Load(texts, TStorageBytes().Int(1).Child(u"N", u"TkwIntegerProperty").Int(1).Bytes());
  EXPECT_EQ(MessageOf<EkwPropertyError>([&] { texts.GetItems(u"N"); }),
            u"Property [N] is of class TkwIntegerProperty, not TkwStringProperty");
}

}  // namespace
}  // namespace kw::properties
