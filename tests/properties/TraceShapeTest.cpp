// A tree shaped like a traced event: seven fixed properties, the last a list of arguments,
// here one argument of every registered kind.
#include <gtest/gtest.h>

#include "StorageBytes.h"
#include "properties/Properties.h"
#include "properties/StreamProperty.h"
#include "properties/StreamStorage.h"
#include "properties/ValueProperties.h"
#include "support/TestStreams.h"
#include "util/DateTime.h"

namespace kw::properties {
namespace {

using test::TStorageBytes;

// The seven fixed children, made before loading as a traced event's constructor makes them.
std::unique_ptr<TkwProperties> MakeEvent() {
  auto event = std::make_unique<TkwProperties>(u"TraceObject");
  event->AddNew<TkwDateTimeProperty>(u"TimeStamp");
  event->AddNew<TkwStringProperty>(u"SourceName");
  event->AddNew<TkwIntegerProperty>(u"EventType");
  event->AddNew<TkwIntegerProperty>(u"EventID");
  event->AddNew<TkwStringProperty>(u"ActivityID");
  event->AddNew<TkwStringProperty>(u"Message");
  event->AddNew<TkwProperties>(u"Args");
  return event;
}

const TDateTime Stamp = EncodeDateTime({2026, 12, 21, 9, 15, 2, 417});

std::unique_ptr<TkwProperties> SampleEvent() {
  auto event = MakeEvent();
  static_cast<TkwDateTimeProperty*>(event->GetItems(u"TimeStamp"))->SetValue(Stamp);
  static_cast<TkwStringProperty*>(event->GetItems(u"SourceName"))->SetValue(u"KEYWARD_LOG");
  static_cast<TkwIntegerProperty*>(event->GetItems(u"EventType"))->SetValue(1);
  static_cast<TkwIntegerProperty*>(event->GetItems(u"EventID"))->SetValue(911);
  static_cast<TkwStringProperty*>(event->GetItems(u"ActivityID"))->SetValue(u"3120");
  static_cast<TkwStringProperty*>(event->GetItems(u"Message"))->SetValue(u"ChooseLogin >>");
  auto& args = *static_cast<TkwProperties*>(event->GetItems(u"Args"));
  args.AddNew<TkwProperties>(u"0").AddNew<TkwStringProperty>(u"Inner").SetValue(u"i");
  args.AddNew<TkwStringProperty>(u"1").SetValue(u"Ab");
  args.AddNew<TkwStringProperties>(u"2").AddNew<TkwStringProperty>(u"S").SetValue(u"");
  args.AddNew<TkwAnsiStringProperty>(u"3").SetValue("xy");
  args.AddNew<TkwBooleanProperty>(u"4").SetValue(true);
  args.AddNew<TkwIntegerProperty>(u"5").SetValue(-1);
  args.AddNew<TkwByteProperty>(u"6").SetValue(0x80);
  args.AddNew<TkwWordProperty>(u"7").SetValue(0x1234);
  args.AddNew<TkwExtendedProperty>(u"8").SetValue(-2.5L);
  args.AddNew<TkwCurrencyProperty>(u"9").SetValue(TCurrency{15000});
  args.AddNew<TkwInt64Property>(u"10").SetValue(-2);
  args.AddNew<TkwAnsiCharProperty>(u"11").SetValue('z');
  args.AddNew<TkwCharProperty>(u"12").SetValue(u'\u00E9');
  args.AddNew<TkwStreamProperty>(u"13").LoadFromHex("0aff");
  args.AddNew<TkwStreamProperty>(u"14");
  return event;
}

// One record a line: name, class name, value.
std::vector<uint8_t> SampleBytes() {
  // clang-format off
  return TStorageBytes()
      .Int(7)
      .Child(u"TimeStamp", u"TkwDateTimeProperty").Double(Stamp)
      .Child(u"SourceName", u"TkwStringProperty").Str(u"KEYWARD_LOG")
      .Child(u"EventType", u"TkwIntegerProperty").Int(1)
      .Child(u"EventID", u"TkwIntegerProperty").Int(911)
      .Child(u"ActivityID", u"TkwStringProperty").Str(u"3120")
      .Child(u"Message", u"TkwStringProperty").Str(u"ChooseLogin >>")
      .Child(u"Args", u"TkwProperties").Int(15)
        .Child(u"0", u"TkwProperties").Int(1)
          .Child(u"Inner", u"TkwStringProperty").Str(u"i")
        .Child(u"1", u"TkwStringProperty").Str(u"Ab")
        .Child(u"2", u"TkwStringProperties").Int(1)
          .Child(u"S", u"TkwStringProperty").Str(u"")
        .Child(u"3", u"TkwAnsiStringProperty").Ansi("xy")
        .Child(u"4", u"TkwBooleanProperty").Byte(1)
        .Child(u"5", u"TkwIntegerProperty").Int(-1)
        .Child(u"6", u"TkwByteProperty").Byte(0x80)
        .Child(u"7", u"TkwWordProperty").Word(0x1234)
        .Child(u"8", u"TkwExtendedProperty").Raw({0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0})
        .Child(u"9", u"TkwCurrencyProperty").Int64(15000)
        .Child(u"10", u"TkwInt64Property").Int64(-2)
        .Child(u"11", u"TkwAnsiCharProperty").Byte('z')
        .Child(u"12", u"TkwCharProperty").Word(0x00E9)
        .Child(u"13", u"TkwStreamProperty").Int(2).Raw({0x0A, 0xFF})
        .Child(u"14", u"TkwStreamProperty").Int(0)
      .Bytes();
  // clang-format on
}

TEST(TraceShape, SavesTheTreeAsItsRecordsInOrder) {
  const auto event = SampleEvent();
  TMemoryStream stream;
  TkwStreamStorage storage(stream);
  event->SaveToStorage(&storage);
  EXPECT_EQ(kw::test::Bytes(stream), SampleBytes());
  EXPECT_FALSE(event->Modified());
}

TEST(TraceShape, LoadsEveryKindBack) {
  TMemoryStream stream;
  kw::test::Fill(stream, SampleBytes());
  TkwStreamStorage storage(stream);
  const auto loaded = MakeEvent();
  loaded->LoadFromStorage(&storage);
  EXPECT_EQ(stream.Position(), stream.GetSize());
  EXPECT_TRUE(loaded->IsEqual(*SampleEvent()));
  auto& args = *static_cast<TkwProperties*>(loaded->GetItems(u"Args"));
  ASSERT_EQ(args.Count(), 15);
  EXPECT_EQ(static_cast<TkwStreamProperty*>(args.GetItems(u"14"))->Value().Size(), 0);
  EXPECT_EQ(args.GetItems(u"2")->GetClassName(), u"TkwStringProperties");

  // Loading the same record again updates the children in place.
  stream.SetPosition(0);
  loaded->LoadFromStorage(&storage);
  EXPECT_EQ(args.Count(), 15);
  EXPECT_TRUE(loaded->IsEqual(*SampleEvent()));
}

TEST(TraceShape, ConsecutiveRecordsShareOneStream) {
  TMemoryStream stream;
  TkwStreamStorage storage(stream);
  const auto first = SampleEvent();
  const auto second = SampleEvent();
  static_cast<TkwIntegerProperty*>(second->GetItems(u"EventID"))->SetValue(10010);
  first->SaveToStorage(&storage);
  second->SaveToStorage(&storage);
  stream.SetPosition(0);
  for (const auto* expected : {first.get(), second.get()}) {
    const auto loaded = MakeEvent();
    loaded->LoadFromStorage(&storage);
    EXPECT_TRUE(loaded->IsEqual(*expected));
  }
  EXPECT_EQ(stream.Position(), stream.GetSize());
}

}  // namespace
}  // namespace kw::properties
