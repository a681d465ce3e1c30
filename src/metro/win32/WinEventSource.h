#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "metro/Automation.h"

// The accessibility backend's events: out-of-context WinEvents of other processes, turned
// into the seam's events. The hook thread holds the hooks and only queues what they report,
// so that it always answers the system. What it queued is routed in the order it came, on a
// thread that asks no application anything: focus changes go to the focus handlers there, in
// their order, with senders that are read only when their reader first looks at them; the
// other events go to lanes, one per thread of the window they concern, where their handlers
// run (and may ask that application), so that an application that hangs holds up its own
// events and no other's. Routing and lanes share one bounded queue; what it drops is traced
// once per overflow.
namespace kw::metro {

struct TWinEventRegistration {
  bool Focus = false;
  TEventId Event{};
  HWND Window = nullptr;
  // The window's process and thread when it was registered: a handle the system gives to a
  // new window later is not that window.
  uint32_t WindowProcessId = 0;
  uint32_t WindowThreadId = 0;
  TTreeScope Scope{};
  TCacheRequest Request;
  std::shared_ptr<IAutomationEventHandler> Handler;
  std::shared_ptr<IFocusChangedEventHandler> FocusHandler;
  // A closed window cannot be asked: its closed event carries what was cached when it was
  // registered.
  TElement ClosedSender;
};

class TWinEventSource {
 public:
  // Makes an event's sender without a call: what ARequest asks is read when the sender's
  // cache is first looked at. Called on the routing thread and in the lanes, maybe after the
  // source has gone: it must own what it uses.
  using TMakeSender = std::function<TElement(HWND, const TCacheRequest&)>;
  // Events waiting to be routed or delivered, beyond which what comes is dropped.
  static constexpr size_t Capacity = 1024;

  // Hooks the events of AProcessId alone, or of every process when it is 0.
  TWinEventSource(uint32_t AProcessId, TMakeSender AMakeSender);
  // Stops the delivery; a delivery that outlives its bound goes on with what it owns.
  ~TWinEventSource();
  TWinEventSource(const TWinEventSource&) = delete;
  TWinEventSource& operator=(const TWinEventSource&) = delete;

  // Nothing when the hooks could not be set.
  std::optional<TEventSubscription> Add(TWinEventRegistration ARegistration);
  bool Remove(const TEventSubscription& ASubscription);
  void RemoveAll();
  // Returns once every event the hooks had received when it was called has been delivered;
  // false when that took longer than ATimeoutMs.
  bool Flush(uint32_t ATimeoutMs);
  // Unhooks and ends the delivery: true once no handler runs or will run; false when a
  // delivery still ran after ATimeoutMs.
  bool StopDelivery(uint32_t ATimeoutMs);

  struct TCounts {
    // What the hooks reported, and what of it the full queue dropped.
    uint64_t Received = 0;
    uint64_t Dropped = 0;
  };
  TCounts Counts() const;

 private:
  struct TShared;

  static void RunHooks(std::shared_ptr<TShared> AShared, uint32_t AProcessId) noexcept;

  std::shared_ptr<TShared> FShared;
  std::thread FHookThread;
};

}  // namespace kw::metro
