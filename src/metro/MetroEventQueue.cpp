#include "metro/MetroEventQueue.h"

#include <chrono>

#include "trace/MetroTrace.h"
#include "util/SecureZero.h"

namespace kw::metro {

TMetroSubmit::~TMetroSubmit() {
  SecureClear(Login);
  SecureClear(Password);
}

TMetroEventQueue::TInside::TInside(TMetroEventQueue& AQueue) : FQueue(AQueue) {
  std::lock_guard guard(FQueue.FLock);
  FAccepted = !FQueue.FStopping;
  ++FQueue.FInside;
}

TMetroEventQueue::TInside::~TInside() {
  std::lock_guard guard(FQueue.FLock);
  if (--FQueue.FInside == 0) FQueue.FLeft.notify_all();
}

void TMetroEventQueue::HandleFocusChangedEvent(const TElement& ASender) noexcept {
  try {
    TInside inside(*this);
    if (!inside.Accepted() || !ASender) return;
    TMetroEvent event;
    event.Kind = TMetroEvent::TKind::FocusChanged;
    event.Sender = ASender;
    Push(std::move(event));
  } catch (...) {
    // Out of memory: the focus change is lost; nothing passes back into the platform.
  }
}

void TMetroEventQueue::ehSubmitInvoked(const std::shared_ptr<IMetroAuthForm>& AAuthForm) {
  TInside inside(*this);
  if (!inside.Accepted() || !AAuthForm) return;
  TMetroEvent event;
  event.Kind = TMetroEvent::TKind::SubmitInvoked;
  event.Submit.ID = AAuthForm->GetID();
  event.Submit.Link = AAuthForm->GetLink();
  event.Submit.Name = AAuthForm->GetName();
  event.Submit.Login = AAuthForm->GetLoginValue();
  // Copied rather than moved, so that no short text stays behind in the read's own buffer.
  std::u16string password = AAuthForm->GetPasswordValue();
  const auto clear = ClearOnExit(password);
  event.Submit.Password = password;
  Push(std::move(event));
}

void TMetroEventQueue::Push(TMetroEvent AEvent) {
  bool overflow = false;
  {
    std::lock_guard guard(FLock);
    // A callback that was under way when the agent stopped queues nothing.
    if (FStopping) return;
    if (FEvents.size() >= Capacity) {
      overflow = !FOverflowTraced;
      FOverflowTraced = true;
    } else {
      FEvents.push_back(std::move(AEvent));
      FOverflowTraced = false;
    }
  }
  FWake.notify_one();
  // Once per overflow, outside the lock: the trace writes the log on this thread.
  if (overflow) KW_METRO_TRACE(u"Metro event queue is full: events are dropped");
}

std::optional<TMetroEvent> TMetroEventQueue::Take() {
  std::lock_guard guard(FLock);
  if (FEvents.empty()) return std::nullopt;
  TMetroEvent event = std::move(FEvents.front());
  FEvents.pop_front();
  return event;
}

void TMetroEventQueue::Wait(uint32_t ATimeout) {
  std::unique_lock guard(FLock);
  FWake.wait_for(guard, std::chrono::milliseconds(ATimeout),
                 [this] { return !FEvents.empty() || FPassRequested || FStopping; });
}

void TMetroEventQueue::Clear() {
  std::deque<TMetroEvent> dropped;
  std::lock_guard guard(FLock);
  dropped.swap(FEvents);
}

void TMetroEventQueue::RequestPass() {
  {
    std::lock_guard guard(FLock);
    FPassRequested = true;
  }
  FWake.notify_one();
}

bool TMetroEventQueue::TakePassRequest() {
  std::lock_guard guard(FLock);
  return std::exchange(FPassRequested, false);
}

void TMetroEventQueue::Stop() {
  {
    std::lock_guard guard(FLock);
    FStopping = true;
  }
  FWake.notify_all();
}

bool TMetroEventQueue::Stopping() {
  std::lock_guard guard(FLock);
  return FStopping;
}

bool TMetroEventQueue::Drain(uint32_t ATimeout) {
  std::unique_lock guard(FLock);
  return FLeft.wait_for(guard, std::chrono::milliseconds(ATimeout), [this] { return FInside == 0; });
}

}  // namespace kw::metro
