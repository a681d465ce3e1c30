#pragma once

#include <memory>

#include "metro/Automation.h"

namespace kw::metro {

// How the agent thread reaches the platform's accessibility layer: the program passes the
// backend its start-up chose. The agent calls it on its own thread only, but for
// InterruptCalls.
class TAutomationBackend {
 public:
  virtual ~TAutomationBackend() = default;

  // Joins the calling thread to the process's multithreaded apartment; false when it could
  // not (the agent tries again on its next pass). Nothing to join natively.
  virtual bool JoinApartment() { return true; }
  // Leaves it again: once for each join that succeeded, on the same thread, after every
  // session object has been released.
  virtual void LeaveApartment() {}
  // A new session; null when none can be made (the agent tries again on its next pass).
  virtual std::shared_ptr<TAutomation> CreateAutomationSession() = 0;
  // Any thread, as the agent stops: the calls into other processes under way give up at
  // once, and the sessions' later calls fail at once, but for removing their registrations.
  virtual void InterruptCalls() {}
};

}  // namespace kw::metro
