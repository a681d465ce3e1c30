#pragma once

#include <atomic>
#include <cstddef>
#include <string_view>
#include <vector>

#include "trace/TraceListener.h"
#include "util/LockableObjects.h"

namespace kw::trace {

// Listeners in registration order under a lock of their own; does not own them.
class TtsTraceListenerList : public TLockableObject {
 public:
  // The new index, or -1 when the listener is in the list already.
  int RegisterListener(TtsCustomTraceListener* AListener);
  bool UnRegisterListener(TtsCustomTraceListener* AListener);
  TtsCustomTraceListener* GetListener(std::u16string_view AName);
  bool Contains(const TtsCustomTraceListener* AListener);
  // Without the lock: a tracing thread that holds the other list's lock asks for it.
  size_t Count() const { return FCount.load(std::memory_order_acquire); }
  // Calls AVisit for each listener under the list's lock.
  template <class TVisit>
  void ForEach(TVisit&& AVisit) {
    TLockGuard guard(*this);
    for (size_t i = 0; i < FList.size(); ++i) {
      if (!AVisit(*FList[i])) break;
    }
  }

 private:
  std::vector<TtsCustomTraceListener*> FList;
  std::atomic<size_t> FCount{0};
};

}  // namespace kw::trace
