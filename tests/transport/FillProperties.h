#pragma once

#include <string>

#include "transport/TransportProperties.h"

namespace kw::transport::test {

// Sets every property of AGroup, at any depth, away from its default: texts to a text of
// their name with a character outside the Basic Multilingual Plane, numbers to 2 (a valid
// ordinal of every enumeration), flags flipped, rectangles and streams to values of their
// own. What compares equal afterwards travelled whole.
inline void FillEveryProperty(TtsProperties& AGroup) {
  for (int32_t i = 0; i < AGroup.Count(); ++i) {
    TtsProperty* property = AGroup.GetPropertyByIndex(i);
    if (auto* text = dynamic_cast<TtsStringProperty*>(property)) {
      text->SetValue(u"value of " + property->Name() + u" \U0001F511");
    } else if (auto* number = dynamic_cast<TtsDWORDProperty*>(property)) {
      number->SetValue(2);
    } else if (auto* flag = dynamic_cast<TtsBooleanProperty*>(property)) {
      flag->SetValue(!flag->Value());
    } else if (auto* rect = dynamic_cast<TtsRectProperty*>(property)) {
      rect->SetValue({-5, 20, 300, 40000});
    } else if (auto* stream = dynamic_cast<TtsStreamProperty*>(property)) {
      const uint8_t bytes[] = {0x00, 0x7F, 0x80, 0xFF, 0x0A};
      stream->Value().WriteBuffer(bytes, sizeof(bytes));
    } else if (auto* group = dynamic_cast<TtsProperties*>(property)) {
      FillEveryProperty(*group);
    }
  }
}

}  // namespace kw::transport::test
