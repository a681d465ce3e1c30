#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <vector>

#include "trace/TraceListener.h"
#include "util/LockableObjects.h"

namespace kw::trace {

// Listeners in registration order under a lock of their own; does not own them. A second,
// innermost lock guards only the membership, for Any.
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
  // Whether AMatch holds for any listener. Takes only the membership lock: it never waits
  // for a pass over the list (which may last a whole write of the log) and cannot deadlock
  // with one. AMatch must not trace or wait.
  template <class TMatch>
  bool Any(TMatch&& AMatch) {
    if (Count() == 0) return false;
    std::lock_guard guard(FMembershipLock);
    for (const TtsCustomTraceListener* listener : FList) {
      if (AMatch(*listener)) return true;
    }
    return false;
  }

 private:
  std::mutex FMembershipLock;
  // Changed under both locks.
  std::vector<TtsCustomTraceListener*> FList;
  std::atomic<size_t> FCount{0};
};

}  // namespace kw::trace
