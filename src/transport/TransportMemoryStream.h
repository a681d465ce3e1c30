#pragma once

#include "util/MethodEvent.h"
#include "util/NotifyingMemoryStream.h"

namespace kw::transport {

class TtsMemoryStream;

using TtsMemoryStreamOnChangeEvent = TMethodEvent<TtsMemoryStream&>;

// The value of a stream property. Writing and loading fire OnChange; reading, seeking,
// resizing, Clear and saving do not.
class TtsMemoryStream final : public TNotifyingMemoryStream {
 public:
  explicit TtsMemoryStream(TMemoryBlockAllocator& AAllocator = TMemoryBlockAllocator::Heap())
      : TNotifyingMemoryStream(TClearNotice::Silent, AAllocator) {}

  const TtsMemoryStreamOnChangeEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TtsMemoryStreamOnChangeEvent AEvent) { FOnChange = AEvent; }

 private:
  void Changed() override {
    if (FOnChange) FOnChange(*this);
  }

  // Reads and copies values in place, where they are no change.
  friend class TtsStreamProperty;

  TtsMemoryStreamOnChangeEvent FOnChange;
};

}  // namespace kw::transport
