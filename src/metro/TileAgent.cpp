#include "metro/TileAgent.h"

#include <algorithm>
#include <new>
#include <vector>

#include "metro/CachedReader.h"
#include "trace/MetroTrace.h"
#include "util/Clock.h"
#include "util/ScopeExit.h"

namespace kw::metro {

namespace {

// Sessions whose deliveries did not end at the stop. Never freed: freeing one would wait for
// those deliveries, at the program's end.
void KeepForProcessLifetime(std::shared_ptr<TAutomation> ASession) noexcept {
  static std::mutex* lock = new std::mutex;
  static auto* kept = new std::vector<std::shared_ptr<TAutomation>>;
  try {
    std::lock_guard guard(*lock);
    kept->push_back(std::move(ASession));
  } catch (...) {
    // Out of memory for the list: a reference of its own, never released, does the same.
    (void)new (std::nothrow) std::shared_ptr<TAutomation>(std::move(ASession));
  }
}

}  // namespace

TTileAgent::TTileAgent(TSettings ASettings)
    : FSettings(std::move(ASettings)),
      FEvents(std::make_shared<TMetroEventQueue>()),
      FReporting(FSettings.MainProcess, FSettings.OwnProcess, FSettings.PublishProcessId,
                 FSettings.AgentForms) {
  // The queue is shared: a command given after the agent has gone wakes nobody, harmlessly.
  if (FSettings.Commands) FSettings.Commands->SetOnQueued([events = FEvents] { events->RequestPass(); });
  // Started once everything it uses exists.
  FThread = std::thread([this] { Execute(); });
}

TTileAgent::~TTileAgent() { Stop(); }

void TTileAgent::Poll() { FEvents->RequestPass(); }

void TTileAgent::Stop() {
  FEvents->Stop();
  // A call into an application that hangs gives up now: the stop is bounded whatever the
  // applications do.
  if (FSettings.Backend) FSettings.Backend->InterruptCalls();
  if (!FThread.joinable()) return;
  if (FSettings.WaitWhileStopping) {
    while (!Finished()) FSettings.WaitWhileStopping(StopWaitSlice);
  }
  FThread.join();
}

bool TTileAgent::Finished() {
  std::lock_guard guard(FLock);
  return FFinished;
}

void TTileAgent::Execute() noexcept {
  TRun run;
  auto ended = ScopeExit([this]() noexcept {
    std::lock_guard guard(FLock);
    FFinished = true;
  });
  bool setUp = false;
  try {
    setUp = SetUp(run);
  } catch (...) {
    trace::TraceCurrentException();
  }
  uint32_t nextPass = TickCount() + PollInterval;
  while (!FEvents->Stopping()) {
    try {
      if (run.Metro) run.Metro->ProcessEvents();
      const uint32_t now = TickCount();
      // Signed, so that the comparison holds across the tick count's wrap.
      const bool due = static_cast<int32_t>(now - nextPass) >= 0;
      if (FEvents->TakePassRequest() || due) {
        if (due) nextPass = now + PollInterval;
        Pass(run, setUp);
      }
    } catch (...) {
      // One event or one pass went wrong; detection goes on.
      trace::TraceCurrentException();
    }
    const int32_t remaining = static_cast<int32_t>(nextPass - TickCount());
    FEvents->Wait(remaining <= 0 ? 0 : std::min<uint32_t>(static_cast<uint32_t>(remaining), PollInterval));
  }
  CleanUp(run);
}

bool TTileAgent::SetUp(TRun& ARun) {
  if (!FSettings.Backend) {
    KW_METRO_TRACE(u"UIAutomation = nil");
    return false;
  }
  if (!ARun.Joined) {
    if (!FSettings.Backend->JoinApartment()) {
      KW_METRO_TRACE(u"not JoinApartment");
      return false;
    }
    ARun.Joined = true;
  }
  if (!ARun.UIAutomation) {
    ARun.UIAutomation = FSettings.Backend->CreateAutomationSession();
    if (!ARun.UIAutomation) {
      KW_METRO_TRACE(u"UIAutomation = nil");
      return false;
    }
  }
  if (!ARun.Metro) {
    auto metro = std::make_unique<TMetro>(ARun.UIAutomation, EventCacheRequest(), FEvents,
                                          FSettings.Commands.get(), FSettings.OwnProcessId);
    FReporting.Attach(*metro);
    ARun.Metro = std::move(metro);
  }
  if (!ARun.FocusSubscription) {
    ARun.FocusSubscription = ARun.UIAutomation->AddFocusChangedEventHandler(EventCacheRequest(), FEvents);
    if (!ARun.FocusSubscription) {
      KW_METRO_TRACE(u"not AddFocusChangedEventHandler");
      return false;
    }
  }
  if (FSettings.OnReady) FSettings.OnReady();
  return true;
}

void TTileAgent::Pass(TRun& ARun, bool& ASetUp) {
  auto passed = ScopeExit([this]() noexcept {
    if (FSettings.OnPass) FSettings.OnPass();
  });
  if (!ASetUp) ASetUp = SetUp(ARun);
  if (!ARun.Metro) return;
  ARun.Metro->UpdateAuthForms();
  ARun.Metro->ProcessQueuedMessages();
}

void TTileAgent::CleanUp(TRun& ARun) noexcept {
  try {
    // Nothing more is queued; then no registration is left for the platform to call.
    FEvents->Stop();
    if (ARun.UIAutomation && !ARun.UIAutomation->RemoveAllEventHandlers()) {
      KW_METRO_TRACE(u"not RemoveAllEventHandlers");
      if (ARun.Metro) ARun.Metro->UnsubscribeAll();
      if (ARun.FocusSubscription) ARun.UIAutomation->RemoveFocusChangedEventHandler(*ARun.FocusSubscription);
    }
  } catch (...) {
    trace::TraceCurrentException();
  }
  // Callbacks already under way leave before the session they may still be using goes: the
  // backend's delivery threads end (they hold registrations, and so forms and the session,
  // while they deliver), then the platform's callbacks leave the queue. The session goes
  // here, on this thread, never on a thread its end would wait for.
  const uint32_t deadline = TickCount() + DrainTimeout;
  const auto remaining = [deadline] {
    const int32_t left = static_cast<int32_t>(deadline - TickCount());
    return left > 0 ? static_cast<uint32_t>(left) : 0u;
  };
  bool delivering = false;
  try {
    delivering = ARun.UIAutomation && !ARun.UIAutomation->StopEventDelivery(remaining());
  } catch (...) {
    trace::TraceCurrentException();
    delivering = true;
  }
  if (!FEvents->Drain(remaining()) || delivering) KW_METRO_TRACE(u"Metro events still under way at the stop");
  FEvents->Clear();
  ARun.Metro.reset();
  ARun.FocusSubscription.reset();
  // A delivery that did not end may hold the last form, and through it the session: the
  // session is kept for the rest of the process rather than left to end on that thread.
  if (delivering && ARun.UIAutomation) KeepForProcessLifetime(std::move(ARun.UIAutomation));
  ARun.UIAutomation.reset();
  if (!ARun.Joined) return;
  try {
    FSettings.Backend->LeaveApartment();
  } catch (...) {
    trace::TraceCurrentException();
  }
}

}  // namespace kw::metro
