#include "metro/sim/SimAutomation.h"

#include <algorithm>
#include <iterator>

#include "util/Exceptions.h"
#include "util/SecureZero.h"

namespace kw::metro {

namespace {

bool HasPattern(const TSimNode& ANode, TPatternId APattern) {
  switch (APattern) {
    case TPatternId::Value:
      return ANode.Spec.Value.has_value();
    case TPatternId::Window:
      return ANode.Spec.Window.has_value();
    case TPatternId::LegacyIAccessible:
      return ANode.Spec.LegacyValue.has_value();
  }
  return false;
}

}  // namespace

std::optional<TPropertyValue> TSimElement::DoGetCurrentPropertyValue(TPropertyId AId) {
  std::unique_lock guard(FState->Lock);
  if (FState->Fails(guard, TAutomationCall::GetPropertyValue, FNode)) return std::nullopt;
  const TSimNode* node = FState->Find(FNode);
  if (!node) return std::nullopt;
  return FState->Produce(*node, AId);
}

std::optional<TPropertyValue> TSimElement::DoGetCachedPropertyValue(TPropertyId AId) const {
  for (const auto& [id, value] : FCache) {
    if (id == AId) return value;
  }
  return std::nullopt;
}

std::optional<TElementArray> TSimElement::DoFindAll(TTreeScope AScope, const TCondition& ACondition,
                                                    const TCacheRequest* ARequest) {
  std::unique_lock guard(FState->Lock);
  if (FState->Fails(guard, TAutomationCall::FindAll, FNode)) return std::nullopt;
  if (!FState->Find(FNode)) return std::nullopt;
  TElementArray found;
  TSimState::TAncestors ancestors;
  for (uint64_t serial : FState->Collect(FNode, AScope)) {
    const TSimNode& node = *FState->Find(serial);
    if (ACondition.Matches([&](TPropertyId AId) { return FState->Produce(node, AId); })) {
      found.push_back(FState->MakeElement(Counter(), serial, ARequest, &ancestors));
    }
  }
  return found;
}

std::shared_ptr<TAutomationPattern> TSimElement::DoGetCurrentPattern(TPatternId AId) {
  std::unique_lock guard(FState->Lock);
  if (FState->Fails(guard, TAutomationCall::GetPattern, FNode)) return nullptr;
  const TSimNode* node = FState->Find(FNode);
  if (!node) return nullptr;
  FState->CountApplicationCall();
  if (!HasPattern(*node, AId)) return nullptr;
  return std::make_shared<TSimPattern>(Counter(), FState, FNode, AId);
}

TElement TSimElement::DoBuildUpdatedCache(const TCacheRequest& ARequest) {
  std::unique_lock guard(FState->Lock);
  if (FState->Fails(guard, TAutomationCall::BuildUpdatedCache, FNode) || !FState->Find(FNode)) return nullptr;
  return FState->MakeElement(Counter(), FNode, &ARequest);
}

std::optional<TPropertyValue> TSimPattern::DoGetCurrentPropertyValue(TPropertyId AId) {
  std::unique_lock guard(FState->Lock);
  if (FState->Fails(guard, TAutomationCall::GetPatternPropertyValue, FNode)) return std::nullopt;
  const TSimNode* node = FState->Find(FNode);
  if (!node || !IsPatternProperty(AId, Id())) return std::nullopt;
  return FState->Produce(*node, AId);
}

bool TSimPattern::DoSetValue(std::u16string_view AText) {
  std::unique_lock guard(FState->Lock);
  if (FState->Fails(guard, TAutomationCall::SetValue, FNode)) return false;
  TSimNode* node = FState->Find(FNode);
  if (!node || Id() != TPatternId::Value || !node->Spec.Value) return false;
  TSimValue& value = *node->Spec.Value;
  FState->CountApplicationCall();
  if (value.ReadOnly || value.Refuses) return false;
  // The application's copy of the earlier text goes as a box's would.
  SecureClear(value.Text);
  value.Text.assign(AText);
  // A box whose text is set says so, as it does when the user types.
  FState->Raise(TEventId::TextTextChanged, FNode);
  return true;
}

TSimAutomation::~TSimAutomation() { FEvents->Stop(); }

bool TSimAutomation::DoStopEventDelivery(uint32_t ATimeoutMs) { return FEvents->Stop(ATimeoutMs); }

uint64_t TSimAutomation::NodeOf(const TElement& AElement) const {
  auto* element = dynamic_cast<const TSimElement*>(AElement.get());
  return element && element->State() == FState ? element->Node() : 0;
}

TElement TSimAutomation::DoGetRootElement(const TCacheRequest* ARequest) {
  std::unique_lock guard(FState->Lock);
  if (FState->Fails(guard, TAutomationCall::GetRootElement, FState->Root) || !FState->Find(FState->Root))
    return nullptr;
  return FState->MakeElement(Counter(), FState->Root, ARequest);
}

TElement TSimAutomation::DoGetParentElement(const TElement& AElement, const TCacheRequest* ARequest) {
  const uint64_t serial = NodeOf(AElement);
  std::unique_lock guard(FState->Lock);
  if (FState->Fails(guard, TAutomationCall::GetParentElement, serial)) return nullptr;
  const TSimNode* node = FState->Find(serial);
  if (!node) return nullptr;
  FState->CountApplicationCall();
  if (!FState->Find(node->Parent)) return nullptr;
  return FState->MakeElement(Counter(), node->Parent, ARequest);
}

TElement TSimAutomation::DoGetFirstChildElement(const TElement& AElement, const TCacheRequest* ARequest) {
  const uint64_t serial = NodeOf(AElement);
  std::unique_lock guard(FState->Lock);
  if (FState->Fails(guard, TAutomationCall::GetFirstChildElement, serial)) return nullptr;
  const TSimNode* node = FState->Find(serial);
  if (!node) return nullptr;
  FState->CountApplicationCall();
  if (node->Children.empty()) return nullptr;
  return FState->MakeElement(Counter(), node->Children.front(), ARequest);
}

std::optional<bool> TSimAutomation::DoCompareElements(const TElement& A, const TElement& B) {
  const uint64_t a = NodeOf(A);
  const uint64_t b = NodeOf(B);
  std::unique_lock guard(FState->Lock);
  if (FState->Fails(guard, TAutomationCall::CompareElements, a) || a == 0 || b == 0) return std::nullopt;
  return a == b;
}

std::optional<TEventSubscription> TSimAutomation::DoAddAutomationEventHandler(
    TEventId AEventId, const TElement& AElement, TTreeScope AScope, const TCacheRequest& ARequest,
    std::shared_ptr<IAutomationEventHandler> AHandler) {
  const uint64_t serial = NodeOf(AElement);
  std::unique_lock guard(FState->Lock);
  if (FState->Fails(guard, TAutomationCall::AddEventHandler, serial)) return std::nullopt;
  if (!AHandler || !FState->Find(serial)) return std::nullopt;
  TSimState::TSubscription subscription;
  subscription.Event = AEventId;
  subscription.Node = serial;
  subscription.Scope = AScope;
  subscription.Handler = std::move(AHandler);
  return Register(std::move(subscription), ARequest);
}

std::optional<TEventSubscription> TSimAutomation::DoAddFocusChangedEventHandler(
    const TCacheRequest& ARequest, std::shared_ptr<IFocusChangedEventHandler> AHandler) {
  std::unique_lock guard(FState->Lock);
  if (FState->Fails(guard, TAutomationCall::AddEventHandler, 0) || !AHandler) return std::nullopt;
  TSimState::TSubscription subscription;
  subscription.Focus = true;
  subscription.FocusHandler = std::move(AHandler);
  return Register(std::move(subscription), ARequest);
}

TEventSubscription TSimAutomation::Register(TSimState::TSubscription ASubscription,
                                            const TCacheRequest& ARequest) {
  ASubscription.Id = FState->NextId++;
  ASubscription.Session = FSession;
  ASubscription.Counter = Counter();
  ASubscription.Events = FEvents;
  ASubscription.Request = ARequest;
  FState->Subscriptions.push_back(std::move(ASubscription));
  return {FState->Subscriptions.back().Id};
}

bool TSimAutomation::DoRemoveEventHandler(const TEventSubscription& ASubscription) {
  // The registration may hold the last reference to its handler: it goes after the lock.
  TSimState::TSubscription released;
  std::unique_lock guard(FState->Lock);
  auto& subscriptions = FState->Subscriptions;
  auto find = [&] {
    return std::find_if(subscriptions.begin(), subscriptions.end(), [&](const auto& AEntry) {
      return AEntry.Id == ASubscription.Id && AEntry.Session == FSession;
    });
  };
  auto found = find();
  if (FState->Fails(guard, TAutomationCall::RemoveEventHandler,
                    found == subscriptions.end() ? 0 : found->Node)) {
    return false;
  }
  // Looked up again: a hanging call gave up the lock meanwhile.
  found = find();
  if (found == subscriptions.end()) return false;
  released = std::move(*found);
  subscriptions.erase(found);
  return true;
}

bool TSimAutomation::DoRemoveAllEventHandlers() {
  std::vector<TSimState::TSubscription> released;
  std::unique_lock guard(FState->Lock);
  if (FState->Fails(guard, TAutomationCall::RemoveAllEventHandlers, 0)) return false;
  auto& subscriptions = FState->Subscriptions;
  auto mine = std::stable_partition(subscriptions.begin(), subscriptions.end(),
                                    [&](const auto& AEntry) { return AEntry.Session != FSession; });
  released.assign(std::make_move_iterator(mine), std::make_move_iterator(subscriptions.end()));
  subscriptions.erase(mine, subscriptions.end());
  return true;
}

TProcessImage TSimAutomation::DoOpenProcessImage(uint32_t AProcessId) {
  std::unique_lock guard(FState->Lock);
  if (FState->Fails(guard, TAutomationCall::OpenProcessImage, 0)) return {};
  auto process = FState->Processes.find(AProcessId);
  if (process == FState->Processes.end()) return {};
  if (process->second.Error) throw Exception(*process->second.Error);
  // The system names a process's parent without opening the process.
  if (!process->second.Image) return {0, {}, process->second.ParentId};
  return {FState->Handles[AProcessId], *process->second.Image, process->second.ParentId};
}

}  // namespace kw::metro
