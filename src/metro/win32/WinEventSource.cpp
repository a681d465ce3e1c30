#include "metro/win32/WinEventSource.h"

#include <algorithm>

#include "metro/win32/MsaaWindow.h"
#include "util/win32/UniqueHandle.h"

namespace kw::metro {

namespace {

// What the hooks receive. The application raises invoke and value changes itself; the
// system raises focus and, on Windows, destruction (an application may raise it too).
constexpr DWORD HookedEvents[] = {EVENT_OBJECT_FOCUS, EVENT_OBJECT_INVOKED, EVENT_OBJECT_VALUECHANGE,
                                  EVENT_OBJECT_DESTROY};
// How often the windows of closed-event registrations are looked at, for applications
// whose windows go without saying so; only while there is a window to look at, so that an
// idle agent is not woken.
constexpr UINT ClosedCheckMs = 250;
constexpr UINT FlushMessage = WM_APP + 1;
constexpr UINT WatchClosedMessage = WM_APP + 2;

bool IsClosedRegistration(const TWinEventRegistration& ARegistration) {
  return !ARegistration.Focus && ARegistration.Event == TEventId::WindowWindowClosed;
}

thread_local TWinEventSource* HookOwner = nullptr;

bool IsAlive(HWND AWindow, uint32_t AProcessId) {
  return ::IsWindow(AWindow) && WindowProcessId(AWindow) == AProcessId;
}

bool InScope(HWND AWindow, const TWinEventRegistration& ARegistration) {
  const HWND origin = ARegistration.Window;
  const bool self = AWindow == origin;
  if (origin == ::GetDesktopWindow()) return ARegistration.Scope != TTreeScope::Element || self;
  switch (ARegistration.Scope) {
    case TTreeScope::Element:
      return self;
    case TTreeScope::Children:
      return ::GetAncestor(AWindow, GA_PARENT) == origin;
    case TTreeScope::Descendants:
      return ::IsChild(origin, AWindow) != FALSE;
    case TTreeScope::Subtree:
      return self || ::IsChild(origin, AWindow) != FALSE;
  }
  return false;
}

std::optional<TEventId> SeamEvent(DWORD AEvent) {
  switch (AEvent) {
    case EVENT_OBJECT_INVOKED:
      return TEventId::InvokeInvoked;
    case EVENT_OBJECT_VALUECHANGE:
      return TEventId::TextTextChanged;
    default:
      return std::nullopt;
  }
}

}  // namespace

TWinEventSource::TWinEventSource(uint32_t AProcessId, TMakeSender AMakeSender)
    : FMakeSender(std::move(AMakeSender)) {
  FDeliveryThread = std::thread([this] { RunDelivery(); });
  FHookThread = std::thread([this, AProcessId] { RunHooks(AProcessId); });
  std::unique_lock lock(FLock);
  FChanged.wait(lock, [this] { return FHooksReady; });
}

TWinEventSource::~TWinEventSource() {
  StopDelivery(INFINITE);
  if (FDeliveryThread.joinable()) FDeliveryThread.join();
}

bool TWinEventSource::StopDelivery(uint32_t ATimeoutMs) {
  DWORD hookThread = 0;
  {
    std::lock_guard lock(FLock);
    hookThread = FHookThreadId;
  }
  // The hook thread has its queue before it says it is ready, so the message arrives.
  if (hookThread) ::PostThreadMessageW(hookThread, WM_QUIT, 0, 0);
  if (FHookThread.joinable()) FHookThread.join();
  std::vector<TEntry> released;
  std::deque<TQueued> dropped;
  {
    std::unique_lock lock(FLock);
    FStopping = true;
    dropped.swap(FQueue);
    released.swap(FEntries);
    FChanged.notify_all();
    if (!FChanged.wait_for(lock, std::chrono::milliseconds(ATimeoutMs), [this] { return !FDelivering; }))
      return false;
  }
  if (FDeliveryThread.joinable()) FDeliveryThread.join();
  return true;
}

void CALLBACK TWinEventSource::HookProc(HWINEVENTHOOK, DWORD AEvent, HWND AWindow, LONG AObject, LONG AChild,
                                        DWORD, DWORD) {
  if (HookOwner && AWindow) HookOwner->Push({TJob::Event, {AEvent, AWindow, AObject, AChild}, 0});
}

void TWinEventSource::RunHooks(uint32_t AProcessId) {
  HookOwner = this;
  MSG message;
  // Makes the thread's message queue, so that messages posted to it from now on arrive.
  ::PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  std::vector<HWINEVENTHOOK> hooks;
  for (DWORD event : HookedEvents) {
    if (HWINEVENTHOOK hook =
            ::SetWinEventHook(event, event, nullptr, HookProc, AProcessId, 0, WINEVENT_OUTOFCONTEXT)) {
      hooks.push_back(hook);
    }
  }
  UINT_PTR timer = 0;
  {
    std::lock_guard lock(FLock);
    FHooksReady = true;
    FHooked = hooks.size() == std::size(HookedEvents);
    FHookThreadId = ::GetCurrentThreadId();
    FChanged.notify_all();
  }
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.hwnd) {
      ::DispatchMessageW(&message);
    } else if (message.message == WatchClosedMessage) {
      if (!timer) timer = ::SetTimer(nullptr, 0, ClosedCheckMs, nullptr);
    } else if (message.message == WM_TIMER) {
      if (WatchesWindows()) {
        Push({TJob::CheckClosed, {}, 0});
      } else if (timer) {
        ::KillTimer(nullptr, timer);
        timer = 0;
      }
    } else if (message.message == FlushMessage) {
      Push({TJob::Flush, {}, static_cast<uint64_t>(message.wParam)});
    }
  }
  if (timer) ::KillTimer(nullptr, timer);
  // Hooks are removed by the thread that set them.
  for (HWINEVENTHOOK hook : hooks) ::UnhookWinEvent(hook);
  HookOwner = nullptr;
}

void TWinEventSource::Push(const TQueued& AQueued) {
  std::lock_guard lock(FLock);
  if (FStopping) return;
  FQueue.push_back(AQueued);
  FChanged.notify_all();
}

void TWinEventSource::RunDelivery() {
  // The senders are made here: their calls go to other processes through COM.
  const TComInitialization com(COINIT_MULTITHREADED);
  std::unique_lock lock(FLock);
  for (;;) {
    FChanged.wait(lock, [this] { return FStopping || !FQueue.empty(); });
    if (FStopping) return;
    const TQueued queued = FQueue.front();
    FQueue.pop_front();
    FDelivering = true;
    lock.unlock();
    switch (queued.Job) {
      case TJob::Event:
        Deliver(queued.Raw);
        break;
      case TJob::CheckClosed:
        DeliverClosed([](const TWinEventRegistration& ARegistration) {
          return !IsAlive(ARegistration.Window, ARegistration.WindowProcessId);
        });
        break;
      case TJob::Flush:
        break;
    }
    lock.lock();
    FDelivering = false;
    FChanged.notify_all();
    if (queued.Job == TJob::Flush) {
      FFlushDone = std::max(FFlushDone, queued.Flush);
      FChanged.notify_all();
    }
  }
}

std::vector<std::shared_ptr<TWinEventRegistration>> TWinEventSource::Matching(
    const std::function<bool(const TWinEventRegistration&)>& AMatch) {
  std::lock_guard lock(FLock);
  std::vector<std::shared_ptr<TWinEventRegistration>> found;
  for (const TEntry& entry : FEntries) {
    if (AMatch(*entry.Registration)) found.push_back(entry.Registration);
  }
  return found;
}

void TWinEventSource::Deliver(const TRaw& ARaw) {
  if (ARaw.Event == EVENT_OBJECT_DESTROY) {
    if (ARaw.Object == OBJID_WINDOW && ARaw.Child == CHILDID_SELF) {
      DeliverClosed(
          [&](const TWinEventRegistration& ARegistration) { return ARegistration.Window == ARaw.Window; });
    }
    return;
  }
  if (ARaw.Event == EVENT_OBJECT_FOCUS) {
    for (const auto& registration :
         Matching([](const TWinEventRegistration& ARegistration) { return ARegistration.Focus; })) {
      registration->FocusHandler->HandleFocusChangedEvent(FMakeSender(ARaw.Window, registration->Request));
    }
    return;
  }
  const std::optional<TEventId> event = SeamEvent(ARaw.Event);
  if (!event || ARaw.Object != OBJID_CLIENT) return;
  for (const auto& registration : Matching([&](const TWinEventRegistration& ARegistration) {
         return !ARegistration.Focus && ARegistration.Event == *event && InScope(ARaw.Window, ARegistration);
       })) {
    registration->Handler->HandleAutomationEvent(FMakeSender(ARaw.Window, registration->Request), *event);
  }
}

void TWinEventSource::DeliverClosed(const std::function<bool(const TWinEventRegistration&)>& AGone) {
  std::vector<std::shared_ptr<TWinEventRegistration>> closed;
  {
    std::lock_guard lock(FLock);
    for (TEntry& entry : FEntries) {
      const TWinEventRegistration& registration = *entry.Registration;
      if (entry.Closed || !IsClosedRegistration(registration)) continue;
      if (!AGone(registration)) continue;
      // A window closes once: the destruction event and the look that finds it gone are one.
      entry.Closed = true;
      closed.push_back(entry.Registration);
    }
  }
  for (const auto& registration : closed) {
    registration->Handler->HandleAutomationEvent(registration->ClosedSender, TEventId::WindowWindowClosed);
  }
}

std::optional<TEventSubscription> TWinEventSource::Add(TWinEventRegistration ARegistration) {
  const bool watch = IsClosedRegistration(ARegistration);
  uint64_t id = 0;
  DWORD hookThread = 0;
  {
    std::lock_guard lock(FLock);
    if (!FHooked) return std::nullopt;
    id = FNextId++;
    hookThread = FHookThreadId;
    FEntries.push_back({id, std::make_shared<TWinEventRegistration>(std::move(ARegistration))});
  }
  if (watch) ::PostThreadMessageW(hookThread, WatchClosedMessage, 0, 0);
  return TEventSubscription{id};
}

bool TWinEventSource::WatchesWindows() {
  std::lock_guard lock(FLock);
  return std::any_of(FEntries.begin(), FEntries.end(),
                     [](const TEntry& AEntry) { return !AEntry.Closed && IsClosedRegistration(*AEntry.Registration); });
}

bool TWinEventSource::Remove(const TEventSubscription& ASubscription) {
  // The registration may hold the last reference to its handler: it goes after the lock.
  std::shared_ptr<TWinEventRegistration> released;
  std::lock_guard lock(FLock);
  auto found = std::find_if(FEntries.begin(), FEntries.end(),
                            [&](const TEntry& AEntry) { return AEntry.Id == ASubscription.Id; });
  if (found == FEntries.end()) return false;
  released = std::move(found->Registration);
  FEntries.erase(found);
  return true;
}

void TWinEventSource::RemoveAll() {
  std::vector<TEntry> released;
  std::lock_guard lock(FLock);
  released.swap(FEntries);
}

bool TWinEventSource::Flush(uint32_t ATimeoutMs) {
  std::unique_lock lock(FLock);
  const uint64_t flush = ++FFlushAsked;
  if (!FHookThreadId || !::PostThreadMessageW(FHookThreadId, FlushMessage, static_cast<WPARAM>(flush), 0))
    return false;
  return FChanged.wait_for(lock, std::chrono::milliseconds(ATimeoutMs), [&] { return FFlushDone >= flush; });
}

}  // namespace kw::metro
