#include "metro/sim/SimDesktop.h"

#include "metro/sim/SimAutomation.h"
#include "metro/sim/SimState.h"
#include "util/Exceptions.h"
#include "util/TextConversion.h"

namespace kw::metro {

namespace {

uint64_t Known(TSimState& AState, std::string_view AKey) {
  const uint64_t serial = AState.FindKey(AKey);
  if (!serial) throw Exception(u"Scripted desktop: no element " + AnsiToUnicode(AKey));
  return serial;
}

}  // namespace

TSimDesktop::TSimDesktop(int ADeliveryThreads) : FState(std::make_shared<TSimState>(ADeliveryThreads)) {
  TSimElementSpec root;
  root.ControlType = TControlTypeId::Pane;
  root.ClassName = u"#32769";
  root.Name = u"Desktop";
  SetRoot(root);
}

TSimDesktop::~TSimDesktop() {
  // The subscriptions hold their handlers, which hold elements of this desktop: they go now,
  // and whatever outlives the desktop finds its calls failing, a hanging one among them.
  std::vector<TSimState::TSubscription> released;
  std::unique_lock guard(FState->Lock);
  FState->Closed = true;
  released.swap(FState->Subscriptions);
  FState->HangSignal.notify_all();
  const auto events = FState->LiveSessionEvents();
  guard.unlock();
  for (const auto& sessionEvents : events) sessionEvents->Stop();
}

void TSimDesktop::SetRoot(const TSimElementSpec& ASpec) {
  std::lock_guard guard(FState->Lock);
  if (FState->Root) FState->Remove(FState->Root);
  // A new desktop numbers its elements from 1, so that scenarios know their runtime identifiers.
  if (FState->Nodes.empty()) FState->NextSerial = 1;
  FState->Insert(0, ASpec);
}

void TSimDesktop::AddElement(std::string_view AParentKey, const TSimElementSpec& ASpec) {
  std::lock_guard guard(FState->Lock);
  const uint64_t parent = AParentKey.empty() ? FState->Root : Known(*FState, AParentKey);
  FState->Insert(parent, ASpec);
}

void TSimDesktop::AddProcess(const TSimProcess& AProcess) {
  std::lock_guard guard(FState->Lock);
  FState->Processes[AProcess.Id] = AProcess;
  // Handle values as the system hands them out: small multiples of four.
  FState->Handles[AProcess.Id] = 0x100 + 4 * FState->Handles.size();
}

void TSimDesktop::AddFault(const TSimFault& AFault) {
  std::lock_guard guard(FState->Lock);
  FState->Faults.push_back(AFault);
}

void TSimDesktop::ReleaseHangs() {
  std::lock_guard guard(FState->Lock);
  std::erase_if(FState->Faults, [](const TSimFault& AFault) { return AFault.Hang; });
  ++FState->HangRelease;
  FState->HangSignal.notify_all();
}

void TSimDesktop::WaitUntilHanging(int ACount) {
  std::unique_lock guard(FState->Lock);
  FState->HangSignal.wait(guard, [&] { return FState->Hanging >= ACount; });
}

std::shared_ptr<TAutomation> TSimDesktop::CreateAutomation() {
  std::lock_guard guard(FState->Lock);
  const uint64_t session = FState->NextId++;
  auto events = std::make_shared<TSimEventQueue>(FState->DeliveryThreads, FState->EventsPaused);
  FState->SessionEvents[session] = events;
  return std::make_shared<TSimAutomation>(FState, session, std::move(events));
}

TElement TSimDesktop::Element(TAutomation& ASession, std::string_view AKey, const TCacheRequest& ARequest) {
  auto* session = dynamic_cast<TSimAutomation*>(&ASession);
  if (!session) return nullptr;
  std::lock_guard guard(FState->Lock);
  const uint64_t serial = FState->FindKey(AKey);
  if (!serial) return nullptr;
  return FState->MakeElement(session->SessionCounter(), serial, &ARequest);
}

void TSimDesktop::Focus(std::string_view AKey) {
  std::lock_guard guard(FState->Lock);
  FState->RaiseFocus(Known(*FState, AKey));
}

bool TSimDesktop::Type(std::string_view AKey, std::u16string_view AText) {
  std::lock_guard guard(FState->Lock);
  const uint64_t serial = Known(*FState, AKey);
  TSimElementSpec& spec = FState->Find(serial)->Spec;
  if (!spec.Value || spec.Value->ReadOnly || !spec.IsEnabled) return false;
  spec.Value->Text.assign(AText);
  FState->Raise(TEventId::TextTextChanged, serial);
  return true;
}

void TSimDesktop::Invoke(std::string_view AKey) {
  std::lock_guard guard(FState->Lock);
  FState->Raise(TEventId::InvokeInvoked, Known(*FState, AKey));
}

void TSimDesktop::Close(std::string_view AKey) {
  std::lock_guard guard(FState->Lock);
  const uint64_t serial = Known(*FState, AKey);
  // The event's sender is made while the window still exists, so it carries its cache.
  FState->Raise(TEventId::WindowWindowClosed, serial);
  FState->Remove(serial);
}

void TSimDesktop::Replace(std::string_view AKey, const TSimElementSpec& ASpec) {
  std::lock_guard guard(FState->Lock);
  const uint64_t serial = Known(*FState, AKey);
  const uint64_t parent = FState->Find(serial)->Parent;
  const int index = FState->Remove(serial);
  FState->Insert(parent, ASpec, index);
}

void TSimDesktop::SetRect(std::string_view AKey, const TRect& ARect) {
  std::lock_guard guard(FState->Lock);
  FState->Find(Known(*FState, AKey))->Spec.Rect = ARect;
}

void TSimDesktop::SetEnabled(std::string_view AKey, bool AEnabled) {
  std::lock_guard guard(FState->Lock);
  FState->Find(Known(*FState, AKey))->Spec.IsEnabled = AEnabled;
}

void TSimDesktop::SetPassword(std::string_view AKey, bool AIsPassword) {
  std::lock_guard guard(FState->Lock);
  FState->Find(Known(*FState, AKey))->Spec.IsPassword = AIsPassword;
}

void TSimDesktop::SetScript(std::vector<std::function<void(TSimDesktop&)>> AScript) {
  FScript = std::move(AScript);
}

void TSimDesktop::RunScript() {
  for (const auto& step : FScript) step(*this);
}

void TSimDesktop::PauseEvents() {
  // Released outside the lock: a queue whose session has gone joins its threads, whose
  // deliveries may wait for the lock.
  std::vector<std::shared_ptr<TSimEventQueue>> events;
  std::lock_guard guard(FState->Lock);
  FState->EventsPaused = true;
  events = FState->LiveSessionEvents();
  for (const auto& sessionEvents : events) sessionEvents->Pause();
}

void TSimDesktop::ResumeEvents() {
  std::vector<std::shared_ptr<TSimEventQueue>> events;
  std::lock_guard guard(FState->Lock);
  FState->EventsPaused = false;
  events = FState->LiveSessionEvents();
  for (const auto& sessionEvents : events) sessionEvents->Resume();
}

void TSimDesktop::WaitForEvents() {
  std::vector<std::shared_ptr<TSimEventQueue>> events;
  {
    std::lock_guard guard(FState->Lock);
    events = FState->LiveSessionEvents();
  }
  // Outside the lock, which the deliveries' calls take.
  for (const auto& sessionEvents : events) sessionEvents->WaitIdle();
}

bool TSimDesktop::Exists(std::string_view AKey) {
  std::lock_guard guard(FState->Lock);
  return FState->FindKey(AKey) != 0;
}

std::string TSimDesktop::KeyOf(const TElement& AElement) {
  auto* element = dynamic_cast<const TSimElement*>(AElement.get());
  if (!element || element->State() != FState) return {};
  std::lock_guard guard(FState->Lock);
  const TSimNode* node = FState->Find(element->Node());
  return node ? node->Spec.Key : std::string();
}

std::u16string TSimDesktop::Value(std::string_view AKey) {
  std::lock_guard guard(FState->Lock);
  const TSimElementSpec& spec = FState->Find(Known(*FState, AKey))->Spec;
  return spec.Value ? spec.Value->Text : std::u16string();
}

uint64_t TSimDesktop::ApplicationCalls() { return FState->ApplicationCalls.load(std::memory_order_relaxed); }

size_t TSimDesktop::SubscriptionCount() {
  std::lock_guard guard(FState->Lock);
  return FState->Subscriptions.size();
}

std::vector<TSimSubscription> TSimDesktop::Subscriptions() {
  std::lock_guard guard(FState->Lock);
  std::vector<TSimSubscription> subscriptions;
  for (const auto& subscription : FState->Subscriptions) {
    const TSimNode* node = FState->Find(subscription.Node);
    subscriptions.push_back({subscription.Focus ? TEventId::AutomationFocusChanged : subscription.Event,
                             node ? node->Spec.Key : std::string(), subscription.Scope});
  }
  return subscriptions;
}

}  // namespace kw::metro
