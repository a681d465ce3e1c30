#pragma once

#include <memory>

#include "properties/Properties.h"
#include "properties/StreamProperty.h"
#include "properties/ValueProperties.h"
#include "util/DateTime.h"

namespace kw::properties::test {

// A list shaped as a traced event, the tree the trace listeners keep in stream storage: its
// constructor makes seven fixed children, a date among them (which the class registry does
// not make) and a list of arguments that a stored record fills with any registered kind.
inline std::unique_ptr<TkwProperties> MakeEvent() {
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

// The time stamp of the sample event.
inline const TDateTime SampleStamp = EncodeDateTime({2026, 12, 21, 9, 15, 2, 417});

// The event filled, with one argument of every registered kind.
inline std::unique_ptr<TkwProperties> SampleEvent() {
  auto event = MakeEvent();
  static_cast<TkwDateTimeProperty*>(event->GetItems(u"TimeStamp"))->SetValue(SampleStamp);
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

}  // namespace kw::properties::test
