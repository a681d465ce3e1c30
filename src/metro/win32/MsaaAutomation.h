#pragma once

#include <windows.h>

#include <memory>

#include "metro/Automation.h"
#include "metro/win32/MsaaWindow.h"
#include "metro/win32/WinEventSource.h"

// The seam over MSAA, Win32 and out-of-context WinEvents, for systems where UI Automation
// cannot be created. An element is a window: the desktop, the top-level windows and their
// visible child windows, in the window manager's order (a window's children in the order
// they were made). Plain Win32 gives class, styles, process and tree; each window's MSAA
// client object gives role, name, state, location and value. Objects inside a window that
// are not windows themselves are not elements.
//
// Every thread that uses a session's elements must have joined COM's multithreaded
// apartment: the client objects of other processes are reached through COM.
namespace kw::metro {

class TMsaaAutomation final : public TAutomation {
 public:
  // Watches the windows of AProcessId alone, or of every process when it is 0.
  explicit TMsaaAutomation(uint32_t AProcessId = 0);
  ~TMsaaAutomation() override;

  // The calls made so far that reached another process.
  uint64_t PlatformCalls() const { return FPlatformCalls->load(std::memory_order_relaxed); }
  // A handle of the window cached with ARequest, as the platform's events hand them out;
  // counts as no call of the seam.
  TElement ElementFromWindow(HWND AWindow, const TCacheRequest& ARequest = {}) {
    return Make(AWindow, &ARequest);
  }
  // Returns once the events received so far have been delivered; false after ATimeoutMs.
  bool FlushEvents(uint32_t ATimeoutMs) { return FEvents->Flush(ATimeoutMs); }
  TWinEventSource::TCounts EventCounts() const { return FEvents->Counts(); }

 private:
  TElement DoGetRootElement(const TCacheRequest* ARequest) override;
  TElement DoGetParentElement(const TElement& AElement, const TCacheRequest* ARequest) override;
  TElement DoGetFirstChildElement(const TElement& AElement, const TCacheRequest* ARequest) override;
  std::optional<bool> DoCompareElements(const TElement& A, const TElement& B) override;
  std::optional<TEventSubscription> DoAddAutomationEventHandler(
      TEventId AEventId, const TElement& AElement, TTreeScope AScope, const TCacheRequest& ARequest,
      std::shared_ptr<IAutomationEventHandler> AHandler) override;
  std::optional<TEventSubscription> DoAddFocusChangedEventHandler(
      const TCacheRequest& ARequest, std::shared_ptr<IFocusChangedEventHandler> AHandler) override;
  bool DoRemoveEventHandler(const TEventSubscription& ASubscription) override;
  bool DoRemoveAllEventHandlers() override;
  bool DoStopEventDelivery(uint32_t ATimeoutMs) override { return FEvents->StopDelivery(ATimeoutMs); }
  TProcessImage DoOpenProcessImage(uint32_t AProcessId) override;

  TElement Make(HWND AWindow, const TCacheRequest* ARequest);

  std::shared_ptr<TPlatformCalls> FPlatformCalls;
  // Last, so that it goes first: its delivery stops before the rest of the session goes.
  std::unique_ptr<TWinEventSource> FEvents;
};

// The window an element of the accessibility backend stands for; null for another backend's.
HWND MsaaElementWindow(const TElement& AElement);

}  // namespace kw::metro
