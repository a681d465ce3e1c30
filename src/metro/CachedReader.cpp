#include "metro/CachedReader.h"

#include "util/TextFormat.h"

namespace kw::metro {

namespace {

const TCacheRequest& MakeElementRequest() {
  static const TCacheRequest request = {
      TPropertyId::RuntimeId,
      TPropertyId::ProcessId,
      TPropertyId::ControlType,
      TPropertyId::ClassName,
      TPropertyId::Name,
      TPropertyId::AutomationId,
      TPropertyId::IsPassword,
      TPropertyId::IsEnabled,
      TPropertyId::IsOffscreen,
      TPropertyId::ValueIsReadOnly,
      TPropertyId::BoundingRectangle,
  };
  return request;
}

TCacheRequest WithPatternStates(TCacheRequest ARequest) {
  for (TPropertyId id :
       {TPropertyId::IsValuePatternAvailable, TPropertyId::IsLegacyIAccessiblePatternAvailable,
        TPropertyId::IsWindowPatternAvailable, TPropertyId::WindowIsTopmost, TPropertyId::WindowCanMaximize,
        TPropertyId::WindowCanMinimize}) {
    ARequest.Add(id);
  }
  return ARequest;
}

// A pattern read from the cache of an element of this event; what the cache lacks is asked
// of the platform through the pattern, fetched once.
class TCachedPatternReader final : public TPatternReader {
 public:
  TCachedPatternReader(TElement AElement, const TCacheRequest& ARequest, TPatternId AId)
      : FElement(std::move(AElement)), FRequest(ARequest), FId(AId) {}

  std::optional<TPropertyValue> GetPropertyValue(TPropertyId AId) override {
    if (FRequest.Contains(AId)) return FElement->GetCachedPropertyValue(AId);
    if (!FPatternAsked) {
      FPatternAsked = true;
      FPattern = FElement->GetCurrentPattern(FId);
    }
    if (!FPattern) return std::nullopt;
    return FPattern->GetCurrentPropertyValue(AId);
  }

 private:
  TElement FElement;
  const TCacheRequest& FRequest;
  TPatternId FId;
  bool FPatternAsked = false;
  std::shared_ptr<TAutomationPattern> FPattern;
};

}  // namespace

const TCacheRequest& ElementCacheRequest() { return MakeElementRequest(); }

const TCacheRequest& AncestorCacheRequest() {
  static const TCacheRequest request = [] {
    TCacheRequest ancestor = WithPatternStates(MakeElementRequest());
    ancestor.Add(TPropertyId::ValueValue).Add(TPropertyId::LegacyIAccessibleValue).SetAncestors(true);
    return ancestor;
  }();
  return request;
}

// The ancestor request without the ancestors: one more step above elements whose ancestors
// this event already brought along.
const TCacheRequest& ParentCacheRequest() {
  static const TCacheRequest request = TCacheRequest(AncestorCacheRequest()).SetAncestors(false);
  return request;
}

const TCacheRequest& EventCacheRequest() {
  static const TCacheRequest request = WithPatternStates(MakeElementRequest()).SetAncestors(true);
  return request;
}

std::u16string RuntimeIdText(const std::vector<int32_t>& AId) {
  std::u16string text;
  for (size_t i = 0; i < AId.size(); ++i) {
    if (i > 0) text += u'.';
    text += IntToStr(AId[i]);
  }
  return text;
}

TElement TSessionCache::RootElement(TAutomation& AAutomation) {
  {
    std::lock_guard lock(FLock);
    if (FRoot) return FRoot;
  }
  // Asked without the lock: a slow platform must not hold up the other threads' events.
  TElement root = AAutomation.GetRootElementBuildCache(AncestorCacheRequest());
  std::lock_guard lock(FLock);
  if (!FRoot) FRoot = std::move(root);
  return FRoot;
}

std::optional<std::u16string> TSessionCache::ProcessFileName(uint32_t AProcessId,
                                                             const std::u16string& ARootKey) {
  std::lock_guard lock(FLock);
  for (const TImage& image : FImages) {
    if (image.ProcessId == AProcessId && image.RootKey == ARootKey) return image.Path;
  }
  return std::nullopt;
}

void TSessionCache::RememberProcessFileName(uint32_t AProcessId, const std::u16string& ARootKey,
                                            const std::u16string& APath) {
  std::lock_guard lock(FLock);
  for (const TImage& image : FImages) {
    if (image.ProcessId == AProcessId && image.RootKey == ARootKey) return;
  }
  if (FImages.size() == Capacity) FImages.pop_front();
  FImages.push_back({AProcessId, ARootKey, APath});
}

TCachedReader::TKey TCachedReader::Key(const TElement& AElement) {
  auto id = ValueAs<std::vector<int32_t>>(AElement->GetCachedPropertyValue(TPropertyId::RuntimeId));
  if (id && !id.value().empty()) return RuntimeIdText(*id);
  return u"@" + IntToStr(static_cast<int64_t>(reinterpret_cast<uintptr_t>(AElement.get())));
}

void TCachedReader::Adopt(const TElement& AElement, const TCacheRequest& ARequest) {
  if (!AElement || FFresh.contains(AElement.get())) return;
  FHeld.push_back(AElement);
  FFresh.emplace(AElement.get(), &ARequest);
}

const TCacheRequest* TCachedReader::FreshRequest(const TElement& AElement) const {
  auto fresh = FFresh.find(AElement.get());
  return fresh == FFresh.end() ? nullptr : fresh->second;
}

bool TCachedReader::IsRoot(const TElement& AElement) {
  if (!FSession) return false;
  if (!FRootAsked) {
    FRootAsked = true;
    if (TElement root = FSession->RootElement(Automation())) {
      if (root->GetCachedPropertyValue(TPropertyId::RuntimeId)) FRootKey = Key(root);
    }
  }
  return FRootKey && *FRootKey == Key(AElement);
}

TElement TCachedReader::GetParentElement(const TElement& AElement) {
  const TKey key = Key(AElement);
  if (auto known = FParents.find(key); known != FParents.end()) return known->second;
  TElement parent;
  const TCacheRequest* request = FreshRequest(AElement);
  if (std::optional<TElement> brought = request ? AElement->GetCachedParent() : std::nullopt) {
    // Brought along with the element, with the element's request: no call.
    parent = std::move(*brought);
    Adopt(parent, *request);
    FAncestorsBrought = true;
  } else if (!IsRoot(AElement)) {
    // The root has no parent: knowing it saves the call that would say so. Once this event's
    // elements brought their ancestors, the walk soon meets them: the step is asked alone.
    const TCacheRequest& parentRequest = FAncestorsBrought ? ParentCacheRequest() : AncestorCacheRequest();
    parent = Automation().GetParentElementBuildCache(AElement, parentRequest);
    Adopt(parent, parentRequest);
  }
  FParents.emplace(key, parent);
  return parent;
}

TElement TCachedReader::GetFirstChildElement(const TElement& AElement) {
  const TKey key = Key(AElement);
  if (auto known = FFirstChildren.find(key); known != FFirstChildren.end()) return known->second;
  // A first child may be a box: its value is not brought along, as no search brings one.
  TElement child = Automation().GetFirstChildElementBuildCache(AElement, EventCacheRequest());
  Adopt(child, EventCacheRequest());
  FFirstChildren.emplace(key, child);
  return child;
}

std::optional<TPropertyValue> TCachedReader::GetPropertyValue(const TElement& AElement, TPropertyId AId) {
  // A fresh element's request says whether a missing cached value means the element does
  // not have the property.
  const TCacheRequest* request = FreshRequest(AElement);
  if (request && request->Contains(AId)) return AElement->GetCachedPropertyValue(AId);
  if (IsImmutableProperty(AId)) {
    if (auto cached = AElement->GetCachedPropertyValue(AId)) return cached;
  }
  auto [read, isNew] = FReads.try_emplace({Key(AElement), AId});
  if (isNew) read->second = AElement->GetCurrentPropertyValue(AId);
  return read->second;
}

std::optional<TElementArray> TCachedReader::FindAll(const TElement& AContainer, TTreeScope AScope,
                                                    const TCondition& ACondition) {
  // The control type is what the platform filters by; the other properties the search
  // judges by come with the candidates.
  const TCondition* byType = ACondition.FindProperty(TPropertyId::ControlType);
  std::optional<TElementArray> unshared;
  const std::optional<TElementArray>* found = &unshared;
  if (byType) {
    // Searches of one container for one control type are made once per event.
    const std::u16string query = IntToStr(static_cast<int32_t>(AScope)) + u":" +
                                 IntToStr(ValueAs<int32_t>(byType->Value()).value_or(0));
    auto [search, isNew] = FSearches.try_emplace({Key(AContainer), query});
    if (isNew) search->second = AContainer->FindAllBuildCache(AScope, *byType, ElementCacheRequest());
    found = &search->second;
  } else {
    unshared = AContainer->FindAllBuildCache(AScope, ACondition, ElementCacheRequest());
  }
  if (!*found) return std::nullopt;
  TElementArray matching;
  for (const TElement& element : **found) {
    // An element that could not be handed out cannot be judged: it stays, as the platform
    // would have counted it.
    if (element) Adopt(element, ElementCacheRequest());
    if (!element || ACondition.Matches([&](TPropertyId AId) { return GetPropertyValue(element, AId); })) {
      matching.push_back(element);
    }
  }
  return matching;
}

std::unique_ptr<TPatternReader> TCachedReader::GetPattern(const TElement& AElement, TPatternId AId) {
  const TCacheRequest* request = FreshRequest(AElement);
  if (request && request->Contains(PatternAvailableProperty(AId))) {
    if (!ValueAs<bool>(AElement->GetCachedPropertyValue(PatternAvailableProperty(AId))).value_or(false))
      return nullptr;
    return std::make_unique<TCachedPatternReader>(AElement, *request, AId);
  }
  auto pattern = AElement->GetCurrentPattern(AId);
  if (!pattern) return nullptr;
  return std::make_unique<TLivePatternReader>(std::move(pattern));
}

uint32_t TCachedReader::ParentProcessId(uint32_t AProcessId) {
  auto [parent, isNew] = FParentProcesses.try_emplace(AProcessId, 0);
  if (isNew) parent->second = AskParentProcessId(AProcessId);
  return parent->second;
}

std::optional<std::u16string> TCachedReader::KnownProcessFileName(const TElement& ARoot,
                                                                  uint32_t AProcessId) {
  if (!FSession || !ARoot->GetCachedPropertyValue(TPropertyId::RuntimeId)) return std::nullopt;
  return FSession->ProcessFileName(AProcessId, Key(ARoot));
}

void TCachedReader::RememberProcessFileName(const TElement& ARoot, uint32_t AProcessId,
                                            const std::u16string& APath) {
  if (!FSession || !ARoot->GetCachedPropertyValue(TPropertyId::RuntimeId)) return;
  FSession->RememberProcessFileName(AProcessId, Key(ARoot), APath);
}

}  // namespace kw::metro
