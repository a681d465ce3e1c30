#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "util/LockableObjects.h"

namespace kw::trace {

class TTraceObject;
class TTraceSystem;

class TtsCustomTraceFilter {
 public:
  virtual ~TtsCustomTraceFilter() = default;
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
  TtsCustomTraceFilter* TraceFilter() const { return FTraceFilter; }
  void SetTraceFilter(TtsCustomTraceFilter* AFilter) { FTraceFilter = AFilter; }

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
  TtsCustomTraceFilter* FTraceFilter = nullptr;
  std::atomic<bool> FEnabled{true};
  // The trace system the listener is registered with, if any.
  std::atomic<TTraceSystem*> FTraceSystem{nullptr};
};

}  // namespace kw::trace
