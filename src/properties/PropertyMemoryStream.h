#pragma once

#include "util/MethodEvent.h"
#include "util/NotifyingMemoryStream.h"

namespace kw::properties {

class TkwMemoryStream;

using TkwMemoryStreamOnChangeEvent = TMethodEvent<TkwMemoryStream&>;

// The value of a stream property, which reports every change of its content: writes,
// emptying and loading fire OnChange after the inner stream did the work.
class TkwMemoryStream final : public TNotifyingMemoryStream {
 public:
  TkwMemoryStream() : TNotifyingMemoryStream(TClearNotice::Notify) {}

  const TkwMemoryStreamOnChangeEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TkwMemoryStreamOnChangeEvent AEvent) { FOnChange = AEvent; }

 private:
  void Changed() override {
    if (FOnChange) FOnChange(*this);
  }

  TkwMemoryStreamOnChangeEvent FOnChange;
};

}  // namespace kw::properties
