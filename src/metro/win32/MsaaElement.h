#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "metro/Automation.h"
#include "metro/BoundedCalls.h"
#include "metro/win32/MsaaWindow.h"
#include "metro/win32/PlatformContext.h"

// The accessibility backend's elements and patterns. Every look at a window that may ask its
// application (its MSAA client object, a message) runs on a worker of the session's bounded
// calls, so that an application that does not answer costs at most their bound.
namespace kw::metro {

using TMsaaContext = TPlatformContext;
using TMsaaContextPtr = std::shared_ptr<const TMsaaContext>;

// The application that answers for a window: the thread that owns it, asked through it.
TApplication WindowApplication(HWND AWindow);
// The desktop, or a window that still is the window of AProcessId.
bool IsAliveWindow(HWND AWindow, uint32_t AProcessId);

class TMsaaElement final : public TAutomationElement {
 public:
  using TCache = std::vector<std::pair<TPropertyId, std::optional<TPropertyValue>>>;

  TMsaaElement(TMsaaContextPtr AContext, HWND AWindow, uint32_t AProcessId, TCache ACache);
  // An event's sender, made without a call: ARequest is read when the cache is first looked
  // at, by whoever reads it, through the bounded calls.
  TMsaaElement(TMsaaContextPtr AContext, HWND AWindow, const TCacheRequest& ARequest);

  // A handle of AWindow with ARequest's properties read now, on a worker; null when the
  // window's application did not answer. ARequest null: nothing cached.
  static TElement Read(const TMsaaContextPtr& AContext, HWND AWindow, const TCacheRequest* ARequest);
  // The same, on the calling thread: for a worker's job.
  static TElement ReadHere(const TMsaaContextPtr& AContext, TMsaaWindow& AWindow,
                           const TCacheRequest* ARequest);

  HWND Window() const { return FWindow; }
  uint32_t ProcessId() const { return FProcessId; }
  bool Alive() const { return IsAliveWindow(FWindow, FProcessId); }

 private:
  std::optional<TPropertyValue> DoGetCurrentPropertyValue(TPropertyId AId) override;
  std::optional<TPropertyValue> DoGetCachedPropertyValue(TPropertyId AId) const override;
  std::optional<TElementArray> DoFindAll(TTreeScope AScope, const TCondition& ACondition,
                                         const TCacheRequest* ARequest) override;
  std::shared_ptr<TAutomationPattern> DoGetCurrentPattern(TPatternId AId) override;
  TElement DoBuildUpdatedCache(const TCacheRequest& ARequest) override;

  const TMsaaContextPtr FContext;
  const HWND FWindow;
  const uint32_t FProcessId;
  mutable std::mutex FCacheLock;
  // Under FCacheLock.
  mutable TCache FCache;
  mutable std::optional<TCacheRequest> FPendingRequest;
};

// The window an element of the accessibility backend stands for; null for another backend's.
HWND MsaaElementWindow(const TElement& AElement);
const TMsaaElement* AsMsaa(const TElement& AElement);

}  // namespace kw::metro
