// A tree shaped like a traced event: seven fixed properties, the last a list of arguments,
// here one argument of every registered kind.
#include <gtest/gtest.h>

#include "EventShape.h"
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

using test::MakeEvent;
using test::SampleEvent;
const TDateTime Stamp = test::SampleStamp;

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
