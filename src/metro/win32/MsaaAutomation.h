#pragma once

#include <windows.h>

#include <memory>

#include "metro/Automation.h"
#include "metro/BoundedCalls.h"
#include "metro/win32/MsaaElement.h"
#include "metro/win32/WinEventSource.h"

// The seam over MSAA, Win32 and out-of-context WinEvents, for systems where UI Automation
// cannot be created. An element is a window: the desktop, the top-level windows and their
// visible child windows, in the window manager's order (a window's children in the order
// they were made). Plain Win32 gives class, styles, process, tree and rectangle; each
// window's MSAA client object gives role, name, state and value. Objects inside a window
// that are not windows themselves are not elements.
//
// What asks an application runs on the workers of the session's bounded calls, which join
// COM's multithreaded apartment (the client objects of other processes are reached through
// COM); a window whose thread let a call time out is left alone until it answers a message
// again. The threads that use the session need no apartment of their own.
namespace kw::metro {

class TMsaaAutomation final : public TAutomation {
 public:
  // How long a window's application may take to answer a message that asks whether it
  // answers again.
  static constexpr UINT ProbeTimeoutMs = 50;

  // Watches the windows of AProcessId alone, or of every process when it is 0. ACalls gives
  // the bound of a call and the interruption (the agent's stop); the session adds its
  // workers' apartment and its way of asking a window's thread whether it answers.
  explicit TMsaaAutomation(uint32_t AProcessId = 0, TBoundedCalls::TSettings ACalls = {});
  ~TMsaaAutomation() override;

  // A handle of the window cached with ARequest, as the platform's events hand them out;
  // counts as no call of the seam.
  TElement ElementFromWindow(HWND AWindow, const TCacheRequest& ARequest = {}) {
    return TMsaaElement::Read(FContext, AWindow, &ARequest);
  }
  TBoundedCalls& BoundedCalls() { return *FContext->Bounded; }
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
  uint64_t DoPlatformCalls() const override { return FContext->Calls->load(std::memory_order_relaxed); }

  const TMsaaContextPtr FContext;
  // Last, so that it goes first: its delivery stops before the rest of the session goes.
  std::unique_ptr<TWinEventSource> FEvents;
};

}  // namespace kw::metro
