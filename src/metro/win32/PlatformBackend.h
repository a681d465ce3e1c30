#pragma once

#include <memory>

#include "metro/AutomationBackend.h"
#include "metro/BoundedCalls.h"

namespace kw::metro {

// The agent's way to the platform's accessibility layer on Windows: COM's multithreaded
// apartment for the agent thread, and the session of CreatePlatformAutomation (UI
// Automation, or MSAA and WinEvents where UI Automation cannot be made).
class TPlatformBackend final : public TAutomationBackend {
 public:
  // False, traced with the system's result, when the thread cannot join: it already belongs
  // to a single-threaded apartment, or COM refuses. A join that succeeds (COM may report
  // that the thread was in the apartment already) is balanced by one LeaveApartment.
  bool JoinApartment() override;
  // Leaves once for each join that succeeded; nothing when none is left to balance.
  void LeaveApartment() override;
  std::shared_ptr<TAutomation> CreateAutomationSession() override;
  void InterruptCalls() override { FInterruption->Interrupt(); }

 private:
  int FJoins = 0;
  // Shared with every session made, whose calls it cuts short.
  const std::shared_ptr<TCallInterruption> FInterruption = std::make_shared<TCallInterruption>();
};

}  // namespace kw::metro
