#pragma once

#include <functional>
#include <memory>

#include "metro/BoundedCalls.h"
#include "metro/CallCounter.h"

// What the platform's backends share: the threads they give their calls to, and a session's
// counters and bounded calls.
namespace kw::metro {

// The threads that reach other processes' objects through COM (the bounded calls' workers,
// the WinEvent lanes) join its multithreaded apartment as they start and leave it as they
// end; a thread that could not join leaves nothing.
void JoinThreadToComApartment();
void LeaveThreadComApartment();

// What a session's elements, patterns and handlers share with it and with the calls they give
// to the workers, any of which may outlive the session.
struct TPlatformContext {
  std::shared_ptr<TCallCounter> Counter;
  std::shared_ptr<TPlatformCalls> Calls;
  std::shared_ptr<TBoundedCalls> Bounded;
};

// Fills AContext for a session: ASettings (the bound, the interruption) with workers in COM's
// apartment, and AAnswers, given the session's platform calls to count its messages in, to
// ask an application that did not answer whether it answers again.
void SetUpPlatformContext(TPlatformContext& AContext, std::shared_ptr<TCallCounter> ACounter,
                          TBoundedCalls::TSettings ASettings,
                          std::function<bool(const TApplication&, TPlatformCalls&)> AAnswers);

}  // namespace kw::metro
