#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "trace/TraceArgs.h"

namespace kw::trace {

class TTraceSystem;

// A named source of trace events. Made and owned by the trace system and never freed while
// it lives, so callers may keep the reference. The process-wide system's sources outlive
// it, switched off and without a system, for the call sites that keep them past its end.
class TtsTraceSource {
 public:
  // A source that is never enabled and never freed: what a call site gets when there is no
  // trace system to ask.
  static TtsTraceSource& Off() noexcept;

  const std::u16string& Name() const { return FName; }
  bool Enabled() const { return FEnabled.load(std::memory_order_relaxed); }

  // Whether a listener may take an event of that type and identifier from this source (see
  // TTraceSystem::Takes); false when the source has no system. Call sites ask before they
  // evaluate the arguments.
  bool Takes(TtsEventType AEventType, int32_t AEventID) const noexcept;

  // Hands the event to the trace system, which processes it before the call returns. Never
  // raises; a call on a disabled source, or one that no listener may take, returns at once
  // and allocates nothing.
  void Trace(TtsEventType AEventType, int32_t AEventID, std::u16string_view AMessage,
             std::initializer_list<TTraceArg> AArgs = {}) noexcept;
  void Trace(TtsEventType AEventType, int32_t AEventID, std::initializer_list<TTraceArg> AArgs) noexcept {
    Trace(AEventType, AEventID, std::u16string_view(), AArgs);
  }

  // Opens an activity on the calling thread (a fresh identifier when AActivityID is empty)
  // and returns its identifier; EndActivity closes the innermost one.
  std::u16string BeginActivity(std::u16string_view AActivityID = {});
  void EndActivity();

  // Writes out what the listeners buffer.
  void Flush();

 private:
  friend class TTraceSystem;
  TtsTraceSource(TTraceSystem* ATraceSystem, std::u16string_view AName)
      : FTraceSystem(ATraceSystem), FName(AName) {}

  TTraceSystem* FTraceSystem;
  std::atomic<bool> FEnabled{false};
  std::u16string FName;
};

// The calling thread's activity path: the identifiers of its open activities joined by "/".
const std::u16string& CurrentActivityPath();

}  // namespace kw::trace
