#include "metro/win32/WinEventSource.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "metro/DeliveryLanes.h"
#include "metro/win32/MsaaWindow.h"
#include "metro/win32/PlatformContext.h"
#include "trace/MetroTrace.h"
#include "util/Clock.h"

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
// The routing's single lane.
constexpr uint64_t RoutingLane = 0;

struct TRaw {
  DWORD Event;
  HWND Window;
  LONG Object;
  LONG Child;
};

bool IsClosedRegistration(const TWinEventRegistration& ARegistration) {
  return !ARegistration.Focus && ARegistration.Event == TEventId::WindowWindowClosed;
}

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

// The lane of a window's events: the thread that owns it, which is what hangs.
uint64_t WindowLane(HWND AWindow) { return ::GetWindowThreadProcessId(AWindow, nullptr); }

TDeliveryLanes::TSettings LaneSettings(size_t AMaxLanes) {
  TDeliveryLanes::TSettings settings;
  settings.Capacity = TWinEventSource::Capacity;
  settings.MaxLanes = AMaxLanes;
  settings.OnOverflow = [] { KW_METRO_TRACE(u"WinEvent queue is full: events are dropped"); };
  // The handlers in the lanes may ask applications through COM.
  settings.ThreadStart = JoinThreadToComApartment;
  settings.ThreadEnd = LeaveThreadComApartment;
  return settings;
}

}  // namespace

// What the hook thread, the routing and the lanes use: shared with them, so that what runs on
// after the source has gone touches nothing that has gone.
struct TWinEventSource::TShared : std::enable_shared_from_this<TShared> {
  struct TEntry {
    uint64_t Id;
    std::shared_ptr<TWinEventRegistration> Registration;
    bool Closed = false;
  };
  using TMatch = std::function<bool(const TWinEventRegistration&)>;

  explicit TShared(TMakeSender AMakeSender)
      : MakeSender(std::move(AMakeSender)), Routing(LaneSettings(1)), Lanes(LaneSettings(32)) {}

  // The routing thread's, in the order the hooks received the events.
  void Route(const TRaw& ARaw);
  void DeliverClosed(const TMatch& AGone);
  void Flushed(uint64_t AFlush);
  // Queues the routing of what a hook or the hook thread's timer reported.
  // AMark: a flush's mark, which the full queue takes too.
  void Queue(std::function<void(TShared&)> AJob, bool AMark = false) noexcept;
  std::vector<std::shared_ptr<TWinEventRegistration>> Matching(const TMatch& AMatch);
  // Whether a window of a closed-event registration is still to be looked at.
  bool WatchesWindows();

  const TMakeSender MakeSender;
  // What the hooks received, waiting to be routed; and the deliveries, a lane per window
  // thread. Each bounded on its own, so that the routing never drops what it has taken.
  TDeliveryLanes Routing;
  TDeliveryLanes Lanes;
  std::mutex Lock;
  std::condition_variable Changed;
  // Everything below is under Lock.
  bool HooksReady = false;
  bool Hooked = false;
  bool Stopped = false;
  DWORD HookThreadId = 0;
  std::vector<TEntry> Entries;
  uint64_t NextId = 1;
  uint64_t FlushAsked = 0;
  uint64_t FlushDone = 0;
  std::atomic<uint64_t> Received{0};
  std::atomic<uint64_t> Dropped{0};
};

namespace {

// The hook thread's shared state, for the hook procedure; a plain pointer, which the thread's
// function keeps valid while the hooks are set.
thread_local void* HookOwner = nullptr;

}  // namespace

TWinEventSource::TWinEventSource(uint32_t AProcessId, TMakeSender AMakeSender)
    : FShared(std::make_shared<TShared>(std::move(AMakeSender))) {
  FHookThread = std::thread(&TWinEventSource::RunHooks, FShared, AProcessId);
  std::unique_lock lock(FShared->Lock);
  FShared->Changed.wait(lock, [this] { return FShared->HooksReady; });
}

TWinEventSource::~TWinEventSource() {
  if (!StopDelivery(TDeliveryLanes::TSettings{}.EndTimeoutMs))
    KW_METRO_TRACE(u"WinEvent deliveries still under way as the source goes");
}

void TWinEventSource::TShared::Queue(std::function<void(TShared&)> AJob, bool AMark) noexcept {
  bool queued = false;
  try {
    queued = Routing.Post(
        RoutingLane, [shared = shared_from_this(), job = std::move(AJob)] { job(*shared); }, AMark);
  } catch (...) {
    // No memory for the event: it is lost, and nothing passes back into the system.
  }
  if (!queued) Dropped.fetch_add(1, std::memory_order_relaxed);
}

void TWinEventSource::RunHooks(std::shared_ptr<TShared> AShared, uint32_t AProcessId) noexcept {
  TShared& shared = *AShared;
  HookOwner = &shared;
  MSG message;
  // Makes the thread's message queue, so that messages posted to it from now on arrive.
  ::PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  const auto hookProc = [](HWINEVENTHOOK, DWORD AEvent, HWND AWindow, LONG AObject, LONG AChild, DWORD,
                           DWORD) {
    if (!HookOwner || !AWindow) return;
    const TRaw raw{AEvent, AWindow, AObject, AChild};
    auto& source = *static_cast<TShared*>(HookOwner);
    source.Received.fetch_add(1, std::memory_order_relaxed);
    try {
      source.Queue([raw](TShared& ASource) { ASource.Route(raw); });
    } catch (...) {
      // As in Queue.
    }
  };
  std::vector<HWINEVENTHOOK> hooks;
  for (DWORD event : HookedEvents) {
    if (HWINEVENTHOOK hook =
            ::SetWinEventHook(event, event, nullptr, hookProc, AProcessId, 0, WINEVENT_OUTOFCONTEXT)) {
      hooks.push_back(hook);
    }
  }
  UINT_PTR timer = 0;
  {
    std::lock_guard lock(shared.Lock);
    shared.HooksReady = true;
    shared.Hooked = hooks.size() == std::size(HookedEvents);
    shared.HookThreadId = ::GetCurrentThreadId();
    shared.Changed.notify_all();
  }
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.hwnd) {
      ::DispatchMessageW(&message);
    } else if (message.message == WatchClosedMessage) {
      if (!timer) timer = ::SetTimer(nullptr, 0, ClosedCheckMs, nullptr);
    } else if (message.message == WM_TIMER) {
      if (shared.WatchesWindows()) {
        shared.Queue([](TShared& ASource) {
          ASource.DeliverClosed([](const TWinEventRegistration& ARegistration) {
            return !IsAlive(ARegistration.Window, ARegistration.WindowProcessId);
          });
        });
      } else if (timer) {
        ::KillTimer(nullptr, timer);
        timer = 0;
      }
    } else if (message.message == FlushMessage) {
      const auto flush = static_cast<uint64_t>(message.wParam);
      shared.Queue([flush](TShared& ASource) { ASource.Flushed(flush); }, true);
    }
  }
  if (timer) ::KillTimer(nullptr, timer);
  // Hooks are removed by the thread that set them.
  for (HWINEVENTHOOK hook : hooks) ::UnhookWinEvent(hook);
  HookOwner = nullptr;
}

std::vector<std::shared_ptr<TWinEventRegistration>> TWinEventSource::TShared::Matching(const TMatch& AMatch) {
  std::lock_guard lock(Lock);
  std::vector<std::shared_ptr<TWinEventRegistration>> found;
  for (const TEntry& entry : Entries) {
    if (AMatch(*entry.Registration)) found.push_back(entry.Registration);
  }
  return found;
}

void TWinEventSource::TShared::Route(const TRaw& ARaw) {
  if (ARaw.Event == EVENT_OBJECT_DESTROY) {
    if (ARaw.Object == OBJID_WINDOW && ARaw.Child == CHILDID_SELF) {
      DeliverClosed(
          [&](const TWinEventRegistration& ARegistration) { return ARegistration.Window == ARaw.Window; });
    }
    return;
  }
  if (ARaw.Event == EVENT_OBJECT_FOCUS) {
    // Here, in the order the focus moved: the sender asks nothing until it is read, and the
    // focus handlers only take note.
    for (const auto& registration :
         Matching([](const TWinEventRegistration& ARegistration) { return ARegistration.Focus; })) {
      registration->FocusHandler->HandleFocusChangedEvent(MakeSender(ARaw.Window, registration->Request));
    }
    return;
  }
  const std::optional<TEventId> event = SeamEvent(ARaw.Event);
  if (!event || ARaw.Object != OBJID_CLIENT) return;
  const uint64_t lane = WindowLane(ARaw.Window);
  for (auto& registration : Matching([&](const TWinEventRegistration& ARegistration) {
         return !ARegistration.Focus && ARegistration.Event == *event && InScope(ARaw.Window, ARegistration);
       })) {
    Lanes.Post(
        lane, [registration = std::move(registration), make = MakeSender, window = ARaw.Window, id = *event] {
          registration->Handler->HandleAutomationEvent(make(window, registration->Request), id);
        });
  }
}

void TWinEventSource::TShared::DeliverClosed(const TMatch& AGone) {
  std::vector<std::shared_ptr<TWinEventRegistration>> closed;
  {
    std::lock_guard lock(Lock);
    for (TEntry& entry : Entries) {
      const TWinEventRegistration& registration = *entry.Registration;
      if (entry.Closed || !IsClosedRegistration(registration)) continue;
      if (!AGone(registration)) continue;
      // A window closes once: the destruction event and the look that finds it gone are one.
      entry.Closed = true;
      closed.push_back(entry.Registration);
    }
  }
  for (auto& registration : closed) {
    const uint64_t lane = registration->WindowThreadId;
    Lanes.Post(lane, [registration = std::move(registration)] {
      registration->Handler->HandleAutomationEvent(registration->ClosedSender, TEventId::WindowWindowClosed);
    });
  }
}

void TWinEventSource::TShared::Flushed(uint64_t AFlush) {
  std::lock_guard lock(Lock);
  FlushDone = std::max(FlushDone, AFlush);
  Changed.notify_all();
}

bool TWinEventSource::TShared::WatchesWindows() {
  std::lock_guard lock(Lock);
  return std::any_of(Entries.begin(), Entries.end(), [](const TEntry& AEntry) {
    return !AEntry.Closed && IsClosedRegistration(*AEntry.Registration);
  });
}

std::optional<TEventSubscription> TWinEventSource::Add(TWinEventRegistration ARegistration) {
  TShared& shared = *FShared;
  const bool watch = IsClosedRegistration(ARegistration);
  uint64_t id = 0;
  DWORD hookThread = 0;
  {
    std::lock_guard lock(shared.Lock);
    if (!shared.Hooked || shared.Stopped) return std::nullopt;
    id = shared.NextId++;
    hookThread = shared.HookThreadId;
    shared.Entries.push_back({id, std::make_shared<TWinEventRegistration>(std::move(ARegistration))});
  }
  if (watch) ::PostThreadMessageW(hookThread, WatchClosedMessage, 0, 0);
  return TEventSubscription{id};
}

bool TWinEventSource::Remove(const TEventSubscription& ASubscription) {
  TShared& shared = *FShared;
  // The registration may hold the last reference to its handler: it goes after the lock.
  std::shared_ptr<TWinEventRegistration> released;
  std::lock_guard lock(shared.Lock);
  auto found = std::find_if(shared.Entries.begin(), shared.Entries.end(),
                            [&](const TShared::TEntry& AEntry) { return AEntry.Id == ASubscription.Id; });
  if (found == shared.Entries.end()) return false;
  released = std::move(found->Registration);
  shared.Entries.erase(found);
  return true;
}

void TWinEventSource::RemoveAll() {
  std::vector<TShared::TEntry> released;
  std::lock_guard lock(FShared->Lock);
  released.swap(FShared->Entries);
}

bool TWinEventSource::Flush(uint32_t ATimeoutMs) {
  TShared& shared = *FShared;
  const uint32_t start = TickCount();
  {
    std::unique_lock lock(shared.Lock);
    const uint64_t flush = ++shared.FlushAsked;
    if (!shared.HookThreadId || shared.Stopped ||
        !::PostThreadMessageW(shared.HookThreadId, FlushMessage, static_cast<WPARAM>(flush), 0))
      return false;
    if (!shared.Changed.wait_for(lock, std::chrono::milliseconds(ATimeoutMs),
                                 [&] { return shared.FlushDone >= flush; }))
      return false;
  }
  // Routed: what it handed to the lanes is delivered once they are idle.
  const uint32_t spent = TickCount() - start;
  return shared.Lanes.WaitIdle(spent < ATimeoutMs ? ATimeoutMs - spent : 0);
}

TWinEventSource::TCounts TWinEventSource::Counts() const {
  return {FShared->Received.load(std::memory_order_relaxed),
          FShared->Dropped.load(std::memory_order_relaxed)};
}

bool TWinEventSource::StopDelivery(uint32_t ATimeoutMs) {
  TShared& shared = *FShared;
  DWORD hookThread = 0;
  {
    std::lock_guard lock(shared.Lock);
    shared.Stopped = true;
    hookThread = shared.HookThreadId;
  }
  // The hook thread has its queue before it says it is ready, so the message arrives; it
  // holds no registration and calls no handler, so that this never waits for an application.
  if (hookThread) ::PostThreadMessageW(hookThread, WM_QUIT, 0, 0);
  if (FHookThread.joinable()) FHookThread.join();
  RemoveAll();
  const uint32_t start = TickCount();
  const bool routed = shared.Routing.Stop(ATimeoutMs);
  const uint32_t spent = TickCount() - start;
  return shared.Lanes.Stop(spent < ATimeoutMs ? ATimeoutMs - spent : 0) && routed;
}

}  // namespace kw::metro
