#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "metro/Automation.h"

// The accessibility backend's events: out-of-context WinEvents of other processes, turned
// into the seam's events. Two threads of its own: one holds the hooks and only queues what
// they report, so that it always answers the system; the other makes the senders (which
// asks the applications) and calls the handlers, in the order the events came, never under
// a lock of its own.
namespace kw::metro {

struct TWinEventRegistration {
  bool Focus = false;
  TEventId Event{};
  HWND Window = nullptr;
  // The window's process when it was registered: a handle the system gives to a new window
  // later is not that window.
  uint32_t WindowProcessId = 0;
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
  using TMakeSender = std::function<TElement(HWND, const TCacheRequest&)>;

  // Hooks the events of AProcessId alone, or of every process when it is 0.
  TWinEventSource(uint32_t AProcessId, TMakeSender AMakeSender);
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
  // delivery still ran after ATimeoutMs (the thread is then joined when the source goes).
  bool StopDelivery(uint32_t ATimeoutMs);

 private:
  struct TRaw {
    DWORD Event;
    HWND Window;
    LONG Object;
    LONG Child;
  };
  struct TEntry {
    uint64_t Id;
    std::shared_ptr<TWinEventRegistration> Registration;
    bool Closed = false;
  };
  enum class TJob { Event, CheckClosed, Flush };
  struct TQueued {
    TJob Job;
    TRaw Raw;
    uint64_t Flush;
  };

  static void CALLBACK HookProc(HWINEVENTHOOK AHook, DWORD AEvent, HWND AWindow, LONG AObject, LONG AChild,
                                DWORD AThread, DWORD ATime);
  void RunHooks(uint32_t AProcessId);
  void RunDelivery();
  void Push(const TQueued& AQueued);
  void Deliver(const TRaw& ARaw);
  void DeliverClosed(const std::function<bool(const TWinEventRegistration&)>& AGone);
  // Whether a window of a closed-event registration is still to be looked at.
  bool WatchesWindows();
  std::vector<std::shared_ptr<TWinEventRegistration>> Matching(
      const std::function<bool(const TWinEventRegistration&)>& AMatch);

  TMakeSender FMakeSender;

  std::mutex FLock;
  std::condition_variable FChanged;
  // Everything below is under FLock.
  bool FHooksReady = false;
  bool FHooked = false;
  DWORD FHookThreadId = 0;
  std::vector<TEntry> FEntries;
  uint64_t FNextId = 1;
  std::deque<TQueued> FQueue;
  bool FStopping = false;
  bool FDelivering = false;
  uint64_t FFlushAsked = 0;
  uint64_t FFlushDone = 0;

  std::thread FDeliveryThread;
  std::thread FHookThread;
};

}  // namespace kw::metro
