#include "metro/TileAgent.h"

#include <algorithm>

#include "metro/CachedReader.h"
#include "trace/MetroTrace.h"
#include "util/Clock.h"
#include "util/ScopeExit.h"

namespace kw::metro {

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
  // Callbacks already under way leave before the session they may still be using goes.
  if (!FEvents->Drain(DrainTimeout)) KW_METRO_TRACE(u"Metro events still under way at the stop");
  FEvents->Clear();
  ARun.Metro.reset();
  ARun.FocusSubscription.reset();
  ARun.UIAutomation.reset();
  if (!ARun.Joined) return;
  try {
    FSettings.Backend->LeaveApartment();
  } catch (...) {
    trace::TraceCurrentException();
  }
}

}  // namespace kw::metro
