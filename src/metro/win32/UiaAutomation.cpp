#include "metro/win32/UiaAutomation.h"

#include "trace/MetroTrace.h"
#include "metro/win32/ProcessImage.h"
#include "metro/win32/UiaEventHandlers.h"
#include "metro/win32/UiaValues.h"

namespace kw::metro {

namespace {

// AGet is a pattern's getter; what it hands back is read only once it has returned.
template <class TGet>
std::optional<TPropertyValue> ReadFlag(TGet&& AGet) {
  BOOL flag = FALSE;
  if (AGet(&flag) != S_OK) return std::nullopt;
  return flag != FALSE;
}

template <class TGet>
std::optional<TPropertyValue> ReadText(TGet&& AGet) {
  TBstr text;
  if (AGet(text.Put()) != S_OK) return std::nullopt;
  std::u16string value = text.Text();
  text.Wipe();
  return value;
}

class TUiaElement final : public TAutomationElement {
 public:
  TUiaElement(std::shared_ptr<TCallCounter> ACounter, TComPtr<IUIAutomation> AAutomation,
              TComPtr<IUIAutomationElement> AElement)
      : TAutomationElement(std::move(ACounter)),
        FAutomation(std::move(AAutomation)),
        FElement(std::move(AElement)) {}

  IUIAutomationElement* Element() const { return FElement.Get(); }

 private:
  std::optional<TPropertyValue> DoGetCurrentPropertyValue(TPropertyId AId) override {
    TVariant value;
    if (FElement->GetCurrentPropertyValue(static_cast<PROPERTYID>(AId), value.Put()) != S_OK)
      return std::nullopt;
    return PropertyFromVariant(value.Get());
  }
  std::optional<TPropertyValue> DoGetCachedPropertyValue(TPropertyId AId) const override {
    TVariant value;
    if (FElement->GetCachedPropertyValue(static_cast<PROPERTYID>(AId), value.Put()) != S_OK)
      return std::nullopt;
    return PropertyFromVariant(value.Get());
  }
  std::optional<TElementArray> DoFindAll(TTreeScope AScope, const TCondition& ACondition,
                                         const TCacheRequest* ARequest) override;
  std::shared_ptr<TAutomationPattern> DoGetCurrentPattern(TPatternId AId) override;
  TElement DoBuildUpdatedCache(const TCacheRequest& ARequest) override {
    const auto request = MakeCacheRequest(*FAutomation.Get(), ARequest);
    TComPtr<IUIAutomationElement> updated;
    if (!request || FElement->BuildUpdatedCache(request.Get(), updated.Put()) != S_OK || !updated)
      return nullptr;
    return std::make_shared<TUiaElement>(Counter(), FAutomation, std::move(updated));
  }

  TComPtr<IUIAutomation> FAutomation;
  TComPtr<IUIAutomationElement> FElement;
};

class TUiaPattern final : public TAutomationPattern {
 public:
  TUiaPattern(std::shared_ptr<TCallCounter> ACounter, TPatternId AId, TComPtr<IUnknown> APattern)
      : TAutomationPattern(std::move(ACounter), AId), FPattern(std::move(APattern)) {}

 private:
  std::optional<TPropertyValue> DoGetCurrentPropertyValue(TPropertyId AId) override {
    if (!IsPatternProperty(AId, Id())) return std::nullopt;
    switch (AId) {
      case TPropertyId::ValueValue:
        if (auto value = FPattern.Query<IUIAutomationValuePattern>())
          return ReadText([&](BSTR* AText) { return value->get_CurrentValue(AText); });
        break;
      case TPropertyId::ValueIsReadOnly:
        if (auto value = FPattern.Query<IUIAutomationValuePattern>())
          return ReadFlag([&](BOOL* AFlag) { return value->get_CurrentIsReadOnly(AFlag); });
        break;
      case TPropertyId::WindowIsTopmost:
        if (auto window = FPattern.Query<IUIAutomationWindowPattern>())
          return ReadFlag([&](BOOL* AFlag) { return window->get_CurrentIsTopmost(AFlag); });
        break;
      case TPropertyId::WindowCanMaximize:
        if (auto window = FPattern.Query<IUIAutomationWindowPattern>())
          return ReadFlag([&](BOOL* AFlag) { return window->get_CurrentCanMaximize(AFlag); });
        break;
      case TPropertyId::WindowCanMinimize:
        if (auto window = FPattern.Query<IUIAutomationWindowPattern>())
          return ReadFlag([&](BOOL* AFlag) { return window->get_CurrentCanMinimize(AFlag); });
        break;
      case TPropertyId::LegacyIAccessibleValue:
        if (auto legacy = FPattern.Query<IUIAutomationLegacyIAccessiblePattern>())
          return ReadText([&](BSTR* AText) { return legacy->get_CurrentValue(AText); });
        break;
      default:
        break;
    }
    return std::nullopt;
  }
  bool DoSetValue(std::u16string_view AText) override {
    const auto value = FPattern.Query<IUIAutomationValuePattern>();
    if (!value) return false;
    TBstr text(AText);
    if (!text.Get() && !AText.empty()) return false;
    const HRESULT result = value->SetValue(text.Get());
    text.Wipe();
    return result == S_OK;
  }

  TComPtr<IUnknown> FPattern;
};

std::optional<TElementArray> TUiaElement::DoFindAll(TTreeScope AScope, const TCondition& ACondition,
                                                    const TCacheRequest* ARequest) {
  const auto condition = MakeCondition(*FAutomation.Get(), ACondition);
  if (!condition) return std::nullopt;
  TComPtr<IUIAutomationElementArray> found;
  HRESULT result = E_FAIL;
  if (ARequest) {
    const auto request = MakeCacheRequest(*FAutomation.Get(), *ARequest);
    if (!request) return std::nullopt;
    result = FElement->FindAllBuildCache(static_cast<TreeScope>(AScope), condition.Get(), request.Get(),
                                         found.Put());
  } else {
    result = FElement->FindAll(static_cast<TreeScope>(AScope), condition.Get(), found.Put());
  }
  if (result != S_OK || !found) return std::nullopt;
  int length = 0;
  if (found->get_Length(&length) != S_OK || length < 0) return std::nullopt;
  TElementArray elements;
  elements.reserve(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) {
    TComPtr<IUIAutomationElement> element;
    // An element the platform found but could not hand out stays as a null entry.
    if (found->GetElement(i, element.Put()) != S_OK || !element) {
      elements.push_back(nullptr);
    } else {
      elements.push_back(std::make_shared<TUiaElement>(Counter(), FAutomation, std::move(element)));
    }
  }
  return elements;
}

std::shared_ptr<TAutomationPattern> TUiaElement::DoGetCurrentPattern(TPatternId AId) {
  TComPtr<IUnknown> pattern;
  if (FElement->GetCurrentPattern(static_cast<PATTERNID>(AId), pattern.Put()) != S_OK || !pattern)
    return nullptr;
  return std::make_shared<TUiaPattern>(Counter(), AId, std::move(pattern));
}

}  // namespace

IUIAutomationElement* UiaElement(const TElement& AElement) {
  const auto* element = dynamic_cast<const TUiaElement*>(AElement.get());
  return element ? element->Element() : nullptr;
}

std::shared_ptr<TUiaAutomation> TUiaAutomation::Create(HRESULT& AResult) {
  TComPtr<IUIAutomation> automation;
  AResult = ::CoCreateInstance(__uuidof(CUIAutomation8), nullptr, CLSCTX_INPROC_SERVER,
                               __uuidof(IUIAutomation), automation.PutVoid());
  if (AResult != S_OK || !automation) {
    AResult = ::CoCreateInstance(__uuidof(CUIAutomation), nullptr, CLSCTX_INPROC_SERVER,
                                 __uuidof(IUIAutomation), automation.PutVoid());
  }
  if (AResult != S_OK || !automation) return nullptr;
  return std::make_shared<TUiaAutomation>(std::move(automation));
}

TUiaAutomation::TUiaAutomation(TComPtr<IUIAutomation> AAutomation)
    : FAutomation(std::move(AAutomation)), FDeliveries(std::make_shared<TUiaDeliveries>()) {
  if (auto automation2 = FAutomation.Query<IUIAutomation2>()) {
    const HRESULT connection = automation2->put_ConnectionTimeout(TimeoutMs);
    const HRESULT transaction = automation2->put_TransactionTimeout(TimeoutMs);
    if (connection != S_OK || transaction != S_OK) {
      KW_METRO_TRACE(u"UI Automation time-outs not set: %1, %2", static_cast<int64_t>(connection),
                     static_cast<int64_t>(transaction));
    }
  } else {
    // Before Windows 8 there are none to set: a hung application stalls a call for longer.
    KW_METRO_TRACE(u"UI Automation time-outs not available");
  }
  if (FAutomation->get_RawViewWalker(FWalker.Put()) != S_OK) FWalker.Reset();
}

TUiaAutomation::~TUiaAutomation() {
  // A session that goes takes its registrations with it: UI Automation would otherwise keep
  // calling handlers that hold this session's automation object.
  bool registered = false;
  {
    std::lock_guard lock(FLock);
    registered = !FRegistrations.empty();
  }
  if (registered) DoRemoveAllEventHandlers();
}

TElement TUiaAutomation::Wrap(IUIAutomationElement* AElement) {
  if (!AElement) return nullptr;
  return std::make_shared<TUiaElement>(Counter(), FAutomation,
                                       TComPtr<IUIAutomationElement>::AddRef(AElement));
}

TElement TUiaAutomation::DoGetRootElement(const TCacheRequest* ARequest) {
  TComPtr<IUIAutomationElement> root;
  HRESULT result = E_FAIL;
  if (ARequest) {
    const auto request = MakeCacheRequest(*FAutomation.Get(), *ARequest);
    if (!request) return nullptr;
    result = FAutomation->GetRootElementBuildCache(request.Get(), root.Put());
  } else {
    result = FAutomation->GetRootElement(root.Put());
  }
  if (result != S_OK || !root) return nullptr;
  return std::make_shared<TUiaElement>(Counter(), FAutomation, std::move(root));
}

TElement TUiaAutomation::DoGetParentElement(const TElement& AElement, const TCacheRequest* ARequest) {
  IUIAutomationElement* element = UiaElement(AElement);
  if (!element || !FWalker) return nullptr;
  TComPtr<IUIAutomationElement> parent;
  HRESULT result = E_FAIL;
  if (ARequest) {
    const auto request = MakeCacheRequest(*FAutomation.Get(), *ARequest);
    if (!request) return nullptr;
    result = FWalker->GetParentElementBuildCache(element, request.Get(), parent.Put());
  } else {
    result = FWalker->GetParentElement(element, parent.Put());
  }
  if (result != S_OK || !parent) return nullptr;
  return std::make_shared<TUiaElement>(Counter(), FAutomation, std::move(parent));
}

TElement TUiaAutomation::DoGetFirstChildElement(const TElement& AElement, const TCacheRequest* ARequest) {
  IUIAutomationElement* element = UiaElement(AElement);
  if (!element || !FWalker) return nullptr;
  TComPtr<IUIAutomationElement> child;
  HRESULT result = E_FAIL;
  if (ARequest) {
    const auto request = MakeCacheRequest(*FAutomation.Get(), *ARequest);
    if (!request) return nullptr;
    result = FWalker->GetFirstChildElementBuildCache(element, request.Get(), child.Put());
  } else {
    result = FWalker->GetFirstChildElement(element, child.Put());
  }
  if (result != S_OK || !child) return nullptr;
  return std::make_shared<TUiaElement>(Counter(), FAutomation, std::move(child));
}

std::optional<bool> TUiaAutomation::DoCompareElements(const TElement& A, const TElement& B) {
  IUIAutomationElement* a = UiaElement(A);
  IUIAutomationElement* b = UiaElement(B);
  if (!a || !b) return std::nullopt;
  BOOL same = FALSE;
  if (FAutomation->CompareElements(a, b, &same) != S_OK) return std::nullopt;
  return same != FALSE;
}

TEventSubscription TUiaAutomation::Remember(TRegistration ARegistration) {
  std::lock_guard lock(FLock);
  const uint64_t id = FNextId++;
  FRegistrations.emplace(id, std::move(ARegistration));
  return {id};
}

std::optional<TEventSubscription> TUiaAutomation::DoAddAutomationEventHandler(
    TEventId AEventId, const TElement& AElement, TTreeScope AScope, const TCacheRequest& ARequest,
    std::shared_ptr<IAutomationEventHandler> AHandler) {
  IUIAutomationElement* element = UiaElement(AElement);
  if (!element || !AHandler) return std::nullopt;
  const auto request = MakeCacheRequest(*FAutomation.Get(), ARequest);
  auto handler = TUiaAutomationEventHandler::Create(
      std::move(AHandler),
      [counter = Counter(), automation = FAutomation](IUIAutomationElement* ASender) -> TElement {
        return std::make_shared<TUiaElement>(counter, automation,
                                             TComPtr<IUIAutomationElement>::AddRef(ASender));
      },
      FDeliveries);
  if (!request || !handler) return std::nullopt;
  const auto event = static_cast<EVENTID>(AEventId);
  if (FAutomation->AddAutomationEventHandler(event, element, static_cast<TreeScope>(AScope), request.Get(),
                                             handler.Get()) != S_OK) {
    return std::nullopt;
  }
  TRegistration registration;
  registration.Event = event;
  registration.Element = TComPtr<IUIAutomationElement>::AddRef(element);
  registration.Handler = TComPtr<IUnknown>::AddRef(static_cast<IUIAutomationEventHandler*>(handler.Get()));
  return Remember(std::move(registration));
}

std::optional<TEventSubscription> TUiaAutomation::DoAddFocusChangedEventHandler(
    const TCacheRequest& ARequest, std::shared_ptr<IFocusChangedEventHandler> AHandler) {
  if (!AHandler) return std::nullopt;
  const auto request = MakeCacheRequest(*FAutomation.Get(), ARequest);
  auto handler = TUiaFocusChangedEventHandler::Create(
      std::move(AHandler),
      [counter = Counter(), automation = FAutomation](IUIAutomationElement* ASender) -> TElement {
        return std::make_shared<TUiaElement>(counter, automation,
                                             TComPtr<IUIAutomationElement>::AddRef(ASender));
      },
      FDeliveries);
  if (!request || !handler) return std::nullopt;
  if (FAutomation->AddFocusChangedEventHandler(request.Get(), handler.Get()) != S_OK) return std::nullopt;
  TRegistration registration;
  registration.Focus = true;
  registration.Handler =
      TComPtr<IUnknown>::AddRef(static_cast<IUIAutomationFocusChangedEventHandler*>(handler.Get()));
  return Remember(std::move(registration));
}

bool TUiaAutomation::DoRemoveEventHandler(const TEventSubscription& ASubscription) {
  TRegistration registration;
  {
    std::lock_guard lock(FLock);
    auto found = FRegistrations.find(ASubscription.Id);
    if (found == FRegistrations.end()) return false;
    registration = std::move(found->second);
    FRegistrations.erase(found);
  }
  // Outside the lock: removing waits for deliveries under way, whose handlers may register.
  HRESULT result = E_FAIL;
  if (registration.Focus) {
    const auto handler = registration.Handler.Query<IUIAutomationFocusChangedEventHandler>();
    if (handler) result = FAutomation->RemoveFocusChangedEventHandler(handler.Get());
  } else {
    const auto handler = registration.Handler.Query<IUIAutomationEventHandler>();
    if (handler)
      result = FAutomation->RemoveAutomationEventHandler(registration.Event, registration.Element.Get(),
                                                         handler.Get());
  }
  if (result == S_OK) return true;
  // Still registered with the platform: kept, so that removing all removes it.
  std::lock_guard lock(FLock);
  FRegistrations.emplace(ASubscription.Id, std::move(registration));
  return false;
}

bool TUiaAutomation::DoRemoveAllEventHandlers() {
  if (FAutomation->RemoveAllEventHandlers() != S_OK) return false;
  std::map<uint64_t, TRegistration> released;
  std::lock_guard lock(FLock);
  released.swap(FRegistrations);
  return true;
}

bool TUiaAutomation::DoStopEventDelivery(uint32_t ATimeoutMs) { return FDeliveries->Stop(ATimeoutMs); }

TProcessImage TUiaAutomation::DoOpenProcessImage(uint32_t AProcessId) {
  return QueryProcessImage(AProcessId);
}

}  // namespace kw::metro
