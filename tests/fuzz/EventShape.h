#pragma once

#include <memory>

#include "properties/Properties.h"
#include "properties/ValueProperties.h"

namespace kw::fuzz {

// A list shaped as a traced event, the tree the trace listeners keep in stream storage: its
// constructor makes seven fixed children, a date among them (which the class registry does
// not make) and a list of arguments that a stored record fills with any registered kind.
inline std::unique_ptr<properties::TkwProperties> MakeEvent() {
  using namespace properties;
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

}  // namespace kw::fuzz
