#include "metro/sim/SimState.h"

#include <algorithm>
#include <chrono>

#include "metro/sim/SimAutomation.h"
#include "util/Exceptions.h"
#include "util/TextConversion.h"

namespace kw::metro {

TSimEventQueue::TSimEventQueue(int AThreads, bool APaused) : FPaused(APaused) {
  for (int i = 0; i < std::max(AThreads, 1); ++i) FThreads.emplace_back([this] { Run(); });
}

TSimEventQueue::~TSimEventQueue() { Stop(); }

void TSimEventQueue::Push(std::function<void()> ADelivery) {
  std::lock_guard lock(FLock);
  if (FStopped) return;
  FQueue.push_back(std::move(ADelivery));
  FWork.notify_one();
}

void TSimEventQueue::Pause() {
  std::lock_guard lock(FLock);
  FPaused = true;
}

void TSimEventQueue::Resume() {
  std::lock_guard lock(FLock);
  FPaused = false;
  FWork.notify_all();
}

void TSimEventQueue::WaitIdle() {
  std::unique_lock lock(FLock);
  FIdle.wait(lock, [this] { return FStopped || (FQueue.empty() && FRunning == 0); });
}

void TSimEventQueue::Stop() {
  // The deliveries that never ran go outside the lock: one may hold the last reference to
  // the session that owns this queue, whose end stops it again.
  std::deque<std::function<void()>> dropped;
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(FLock);
    FStopped = true;
    dropped.swap(FQueue);
    threads.swap(FThreads);
    FWork.notify_all();
    FIdle.notify_all();
  }
  dropped.clear();
  for (std::thread& thread : threads) {
    if (thread.joinable()) thread.join();
  }
}

bool TSimEventQueue::Stop(uint32_t ATimeoutMs) {
  std::deque<std::function<void()>> dropped;
  {
    std::unique_lock lock(FLock);
    FStopped = true;
    dropped.swap(FQueue);
    FWork.notify_all();
    FIdle.notify_all();
  }
  dropped.clear();
  {
    std::unique_lock lock(FLock);
    if (!FIdle.wait_for(lock, std::chrono::milliseconds(ATimeoutMs), [this] { return FRunning == 0; }))
      return false;
  }
  Stop();
  return true;
}

void TSimEventQueue::Run() {
  std::unique_lock lock(FLock);
  for (;;) {
    FWork.wait(lock, [this] { return FStopped || (!FPaused && !FQueue.empty()); });
    if (FStopped) return;
    std::function<void()> delivery = std::move(FQueue.front());
    FQueue.pop_front();
    ++FRunning;
    lock.unlock();
    delivery();
    // The delivery's captures (handlers, senders) go before the queue says it is idle.
    delivery = nullptr;
    lock.lock();
    --FRunning;
    if ((FStopped || FQueue.empty()) && FRunning == 0) FIdle.notify_all();
  }
}

std::vector<std::shared_ptr<TSimEventQueue>> TSimState::LiveSessionEvents() {
  std::vector<std::shared_ptr<TSimEventQueue>> live;
  for (auto entry = SessionEvents.begin(); entry != SessionEvents.end();) {
    if (auto events = entry->second.lock()) {
      live.push_back(std::move(events));
      ++entry;
    } else {
      entry = SessionEvents.erase(entry);
    }
  }
  return live;
}

const TSimNode* TSimState::Find(uint64_t ASerial) const {
  auto node = Nodes.find(ASerial);
  return node == Nodes.end() ? nullptr : &node->second;
}

TSimNode* TSimState::Find(uint64_t ASerial) {
  auto node = Nodes.find(ASerial);
  return node == Nodes.end() ? nullptr : &node->second;
}

uint64_t TSimState::FindKey(std::string_view AKey) const {
  auto key = Keys.find(std::string(AKey));
  return key == Keys.end() ? 0 : key->second;
}

uint64_t TSimState::Insert(uint64_t AParent, const TSimElementSpec& ASpec, int AIndex) {
  if (!ASpec.Key.empty() && Keys.contains(ASpec.Key)) {
    throw Exception(u"Scripted desktop: the element key " + AnsiToUnicode(ASpec.Key) + u" is taken");
  }
  const uint64_t serial = NextSerial++;
  TSimNode node;
  node.Serial = serial;
  node.Parent = AParent;
  node.Spec = ASpec;
  node.Spec.Children.clear();
  node.RuntimeId = ASpec.RuntimeId.value_or(std::vector<int32_t>{42, static_cast<int32_t>(serial)});
  const TSimNode* parent = Find(AParent);
  node.ProcessId = ASpec.ProcessId.value_or(parent ? parent->ProcessId : 0);
  Nodes.emplace(serial, std::move(node));
  if (!ASpec.Key.empty()) Keys.emplace(ASpec.Key, serial);
  if (TSimNode* parentNode = Find(AParent)) {
    auto& children = parentNode->Children;
    if (AIndex < 0 || static_cast<size_t>(AIndex) >= children.size()) {
      children.push_back(serial);
    } else {
      children.insert(children.begin() + AIndex, serial);
    }
  } else {
    Root = serial;
  }
  for (const TSimElementSpec& child : ASpec.Children) Insert(serial, child);
  return serial;
}

int TSimState::Remove(uint64_t ASerial) {
  TSimNode* node = Find(ASerial);
  if (!node) return -1;
  int index = -1;
  if (TSimNode* parent = Find(node->Parent)) {
    auto& siblings = parent->Children;
    auto place = std::find(siblings.begin(), siblings.end(), ASerial);
    index = static_cast<int>(place - siblings.begin());
    siblings.erase(place);
  }
  for (uint64_t serial : Collect(ASerial, TTreeScope::Subtree)) {
    const TSimNode* gone = Find(serial);
    if (!gone->Spec.Key.empty()) Keys.erase(gone->Spec.Key);
    Nodes.erase(serial);
  }
  if (ASerial == Root) Root = 0;
  return index;
}

bool TSimState::IsInScope(uint64_t ANode, uint64_t AOrigin, TTreeScope AScope) const {
  const bool self = ANode == AOrigin;
  const TSimNode* node = Find(ANode);
  switch (AScope) {
    case TTreeScope::Element:
      return self;
    case TTreeScope::Children:
      return node && node->Parent == AOrigin;
    case TTreeScope::Descendants:
    case TTreeScope::Subtree:
      if (self) return AScope == TTreeScope::Subtree;
      for (const TSimNode* up = node ? Find(node->Parent) : nullptr; up; up = Find(up->Parent)) {
        if (up->Serial == AOrigin) return true;
      }
      return false;
  }
  return false;
}

std::vector<uint64_t> TSimState::Collect(uint64_t AOrigin, TTreeScope AScope) const {
  std::vector<uint64_t> found;
  const TSimNode* origin = Find(AOrigin);
  if (!origin) return found;
  if (AScope == TTreeScope::Element || AScope == TTreeScope::Subtree) found.push_back(AOrigin);
  if (AScope == TTreeScope::Children) return origin->Children;
  if (AScope == TTreeScope::Element) return found;
  // Document order without recursion: pages can nest deep.
  std::vector<uint64_t> pending(origin->Children.rbegin(), origin->Children.rend());
  while (!pending.empty()) {
    const uint64_t serial = pending.back();
    pending.pop_back();
    found.push_back(serial);
    const TSimNode* node = Find(serial);
    pending.insert(pending.end(), node->Children.rbegin(), node->Children.rend());
  }
  return found;
}

std::optional<TPropertyValue> TSimState::Property(const TSimNode& ANode, TPropertyId AId) {
  const TSimElementSpec& spec = ANode.Spec;
  switch (AId) {
    case TPropertyId::RuntimeId:
      if (!spec.HasRuntimeId) return std::nullopt;
      return ANode.RuntimeId;
    case TPropertyId::BoundingRectangle:
      return spec.Rect;
    case TPropertyId::ProcessId:
      return ANode.ProcessId;
    case TPropertyId::ControlType:
      return spec.ControlType;
    case TPropertyId::Name:
      return spec.Name;
    case TPropertyId::IsEnabled:
      return spec.IsEnabled;
    case TPropertyId::AutomationId:
      return spec.AutomationId;
    case TPropertyId::ClassName:
      return spec.ClassName;
    case TPropertyId::IsPassword:
      return spec.IsPassword;
    case TPropertyId::IsOffscreen:
      return spec.IsOffscreen;
    case TPropertyId::IsValuePatternAvailable:
      return spec.Value.has_value();
    case TPropertyId::IsWindowPatternAvailable:
      return spec.Window.has_value();
    case TPropertyId::IsLegacyIAccessiblePatternAvailable:
      return spec.LegacyValue.has_value();
    case TPropertyId::ValueValue:
      if (!spec.Value) return std::nullopt;
      return spec.Value->Text;
    case TPropertyId::ValueIsReadOnly:
      if (!spec.Value) return std::nullopt;
      return spec.Value->ReadOnly;
    case TPropertyId::WindowCanMaximize:
      if (!spec.Window) return std::nullopt;
      return spec.Window->CanMaximize;
    case TPropertyId::WindowCanMinimize:
      if (!spec.Window) return std::nullopt;
      return spec.Window->CanMinimize;
    case TPropertyId::WindowIsTopmost:
      if (!spec.Window) return std::nullopt;
      return spec.Window->IsTopmost;
    case TPropertyId::LegacyIAccessibleValue:
      if (!spec.LegacyValue || !*spec.LegacyValue) return std::nullopt;
      return **spec.LegacyValue;
  }
  return std::nullopt;
}

bool TSimState::Fails(std::unique_lock<std::mutex>& AGuard, TAutomationCall ACall, uint64_t ANode) {
  if (Closed) return true;
  for (auto fault = Faults.begin(); fault != Faults.end(); ++fault) {
    if (fault->Call != ACall) continue;
    if (!fault->Key.empty() && (ANode == 0 || FindKey(fault->Key) != ANode)) continue;
    if (fault->After > 0) {
      --fault->After;
      continue;
    }
    const bool hang = fault->Hang;
    if (fault->Times > 0 && --fault->Times == 0) Faults.erase(fault);
    if (hang) {
      ++Hanging;
      HangSignal.notify_all();
      const uint64_t release = HangRelease;
      HangSignal.wait(AGuard, [&] { return HangRelease != release || Closed; });
      --Hanging;
    }
    return true;
  }
  return false;
}

TElement TSimState::MakeElement(const std::shared_ptr<TCallCounter>& ACounter, uint64_t ANode,
                                const TCacheRequest* ARequest, TAncestors* AAncestors) {
  const TSimNode* node = Find(ANode);
  auto make = [&](const TSimNode* ANodeToMake, uint64_t ASerial, std::optional<TElement> AParent) {
    TSimElement::TCache cache;
    if (ANodeToMake && ARequest) {
      for (TPropertyId id : ARequest->Properties()) cache.emplace_back(id, Produce(*ANodeToMake, id));
    }
    return std::make_shared<TSimElement>(ACounter, shared_from_this(), ASerial, std::move(cache),
                                         std::move(AParent));
  };
  if (!node || !ARequest || !ARequest->Ancestors()) return make(node, ANode, std::nullopt);
  // The ancestors from the nearest one not yet made up to the root, each a step the
  // application takes; then made from the top down, each with the one above as its parent.
  TAncestors own;
  TAncestors& ancestors = AAncestors ? *AAncestors : own;
  std::vector<const TSimNode*> path;
  TElement top;
  for (const TSimNode* up = Find(node->Parent); up; up = Find(up->Parent)) {
    CountApplicationCall();
    if (auto made = ancestors.find(up->Serial); made != ancestors.end()) {
      top = made->second;
      break;
    }
    path.push_back(up);
  }
  for (auto up = path.rbegin(); up != path.rend(); ++up) {
    // The root's parent is known to be none: a null element.
    TElement element = make(*up, (*up)->Serial, top);
    ancestors.emplace((*up)->Serial, element);
    top = std::move(element);
  }
  return make(node, ANode, top);
}

void TSimState::Raise(TEventId AEvent, uint64_t ANode) {
  for (const TSubscription& subscription : Subscriptions) {
    if (subscription.Focus || subscription.Event != AEvent) continue;
    if (!IsInScope(ANode, subscription.Node, subscription.Scope)) continue;
    const auto events = subscription.Events.lock();
    if (!events) continue;
    events->Push([handler = subscription.Handler,
                  sender = MakeElement(subscription.Counter, ANode, &subscription.Request),
                  AEvent] { handler->HandleAutomationEvent(sender, AEvent); });
  }
}

void TSimState::RaiseFocus(uint64_t ANode) {
  for (const TSubscription& subscription : Subscriptions) {
    if (!subscription.Focus) continue;
    const auto events = subscription.Events.lock();
    if (!events) continue;
    events->Push([handler = subscription.FocusHandler,
                  sender = MakeElement(subscription.Counter, ANode, &subscription.Request)] {
      handler->HandleFocusChangedEvent(sender);
    });
  }
}

}  // namespace kw::metro
