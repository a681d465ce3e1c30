#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "trace/TraceArgs.h"
#include "util/LockableObjects.h"

namespace kw::trace {

class TTraceObject;
class TTraceSystem;

class TtsCustomTraceFilter {
 public:
  virtual ~TtsCustomTraceFilter() = default;
  // Asked before the trace object is built: false refuses every event of that source, type
  // and identifier, so that none is built for this filter; true leaves the decision to
  // Accepts. Runs on any tracing thread, without the listener's lock, under the listener
  // list's innermost lock: it must not trace or wait.
  virtual bool MayAccept(std::u16string_view /*ASourceName*/, TtsEventType /*AEventType*/,
                         int32_t /*AEventID*/) const {
    return true;
  }
  virtual bool Accepts(const TTraceObject& ATraceObject) = 0;
};

// A receiver of trace objects. The trace system calls Trace and Flush; subclasses do the
// work in DoTrace and DoFlush under the listener's own lock. A listener never keeps the
// objects it is given. Listeners may trace from DoTrace; a priority listener must not
// flush there, since it holds the priority list that the listener thread needs to trace.
class TtsCustomTraceListener : public TInvisibleLockableObject {
 public:
  explicit TtsCustomTraceListener(std::u16string_view AName) : FName(AName) {}
  ~TtsCustomTraceListener() override { Unregister(); }

  const std::u16string& Name() const { return FName; }
  bool Enabled() const { return FEnabled.load(std::memory_order_relaxed); }
  void SetEnabled(bool AEnabled) { FEnabled = AEnabled; }
  // Not owned.
  TtsCustomTraceFilter* TraceFilter() const { return FTraceFilter.load(std::memory_order_acquire); }
  void SetTraceFilter(TtsCustomTraceFilter* AFilter) {
    FTraceFilter.store(AFilter, std::memory_order_release);
  }

  // Whether Trace may hand an event of that source, type and identifier to DoTrace: the
  // listener is enabled and its filter, if any, may accept the event. Without the lock.
  bool MayTake(std::u16string_view ASourceName, TtsEventType AEventType, int32_t AEventID) const;
  void Trace(TTraceObject& ATraceObject);
  void Flush();

 protected:
  // Storing the object may clear its modified flags; nothing else of it changes.
  virtual void DoTrace(TTraceObject& ATraceObject) = 0;
  virtual void DoFlush() = 0;
  // Takes the listener out of the trace system. A subclass calls it first in its own
  // destructor, so that no thread reaches DoTrace while its members go.
  void Unregister();

 private:
  friend class TTraceSystem;

  std::u16string FName;
  // Atomic: MayTake reads it on tracing threads without the listener's lock.
  std::atomic<TtsCustomTraceFilter*> FTraceFilter{nullptr};
  std::atomic<bool> FEnabled{true};
  // The trace system the listener is registered with, if any.
  std::atomic<TTraceSystem*> FTraceSystem{nullptr};
};

}  // namespace kw::trace
