#include "metro/win32/UiaElement.h"

#include <vector>

#include "metro/win32/UiaValues.h"
#include "util/SecureZero.h"

namespace kw::metro {

namespace {

using TScope = TBoundedCalls::TScope;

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

// A pattern's value; ACalls counts the getter, which asks the application.
std::optional<TPropertyValue> PatternValue(const TComPtr<IUnknown>& APattern, TPropertyId AId,
                                           TPlatformCalls& ACalls) {
  const TComPtr<IUnknown>& pattern = APattern;
  switch (AId) {
    case TPropertyId::ValueValue:
      if (auto value = pattern.Query<IUIAutomationValuePattern>()) {
        ++ACalls;
        return ReadText([&](BSTR* AText) { return value->get_CurrentValue(AText); });
      }
      break;
    case TPropertyId::ValueIsReadOnly:
      if (auto value = pattern.Query<IUIAutomationValuePattern>()) {
        ++ACalls;
        return ReadFlag([&](BOOL* AFlag) { return value->get_CurrentIsReadOnly(AFlag); });
      }
      break;
    case TPropertyId::WindowIsTopmost:
      if (auto window = pattern.Query<IUIAutomationWindowPattern>()) {
        ++ACalls;
        return ReadFlag([&](BOOL* AFlag) { return window->get_CurrentIsTopmost(AFlag); });
      }
      break;
    case TPropertyId::WindowCanMaximize:
      if (auto window = pattern.Query<IUIAutomationWindowPattern>()) {
        ++ACalls;
        return ReadFlag([&](BOOL* AFlag) { return window->get_CurrentCanMaximize(AFlag); });
      }
      break;
    case TPropertyId::WindowCanMinimize:
      if (auto window = pattern.Query<IUIAutomationWindowPattern>()) {
        ++ACalls;
        return ReadFlag([&](BOOL* AFlag) { return window->get_CurrentCanMinimize(AFlag); });
      }
      break;
    case TPropertyId::LegacyIAccessibleValue:
      if (auto legacy = pattern.Query<IUIAutomationLegacyIAccessiblePattern>()) {
        ++ACalls;
        return ReadText([&](BSTR* AText) { return legacy->get_CurrentValue(AText); });
      }
      break;
    default:
      break;
  }
  return std::nullopt;
}

// A text for the application, wiped when the last call that holds it is done with it (a call
// given up on may still be reading it).
struct TWipedText {
  explicit TWipedText(std::u16string_view AText) : Text(AText) {}
  ~TWipedText() { Text.Wipe(); }
  TBstr Text;
};

class TUiaPattern final : public TAutomationPattern {
 public:
  TUiaPattern(TUiaContextPtr AContext, TPatternId AId, TComPtr<IUnknown> APattern, uint32_t AProcessId)
      : TAutomationPattern(AContext->Counter, AId),
        FContext(std::move(AContext)),
        FPattern(std::move(APattern)),
        FProcessId(AProcessId) {}

 private:
  std::optional<TPropertyValue> DoGetCurrentPropertyValue(TPropertyId AId) override {
    if (!IsPatternProperty(AId, Id())) return std::nullopt;
    auto value = FContext->Bounded->Call(ProcessApplication(FProcessId),
                                         [calls = FContext->Calls, pattern = FPattern, AId](TScope&) {
                                           return PatternValue(pattern, AId, *calls);
                                         });
    return value ? std::move(*value) : std::nullopt;
  }
  bool DoSetValue(std::u16string_view AText) override {
    const auto value = FPattern.Query<IUIAutomationValuePattern>();
    if (!value) return false;
    auto text = std::make_shared<TWipedText>(AText);
    if (!text->Text.Get() && !AText.empty()) return false;
    return FContext->Bounded
        ->Call(ProcessApplication(FProcessId),
               [calls = FContext->Calls, value, text](TScope&) {
                 ++*calls;
                 return value->SetValue(text->Text.Get()) == S_OK;
               })
        .value_or(false);
  }

  const TUiaContextPtr FContext;
  const TComPtr<IUnknown> FPattern;
  const uint32_t FProcessId;
};

}  // namespace

TApplication ProcessApplication(uint32_t AProcessId) { return {AProcessId, AProcessId}; }

TUiaElement::TUiaElement(TUiaContextPtr AContext, TComPtr<IUIAutomationElement> AElement, uint32_t AProcessId)
    : TAutomationElement(AContext->Counter),
      FContext(std::move(AContext)),
      FElement(std::move(AElement)),
      FProcessId(AProcessId) {}

TElement TUiaElement::Wrap(const TUiaContextPtr& AContext, TComPtr<IUIAutomationElement> AElement,
                           const TCacheRequest* ARequest, uint32_t AFromProcessId) {
  if (!AElement) return nullptr;
  uint32_t processId = AFromProcessId;
  if (ARequest && ARequest->Contains(TPropertyId::ProcessId)) {
    // The cache is the element's own: reading it asks nobody.
    TVariant value;
    if (AElement->GetCachedPropertyValue(static_cast<PROPERTYID>(TPropertyId::ProcessId), value.Put()) ==
            S_OK &&
        value.Get().vt == VT_I4) {
      processId = static_cast<uint32_t>(value.Get().lVal);
    }
  }
  return std::make_shared<TUiaElement>(AContext, std::move(AElement), processId);
}

std::optional<TPropertyValue> TUiaElement::DoGetCurrentPropertyValue(TPropertyId AId) {
  auto value = FContext->Bounded->Call(
      ProcessApplication(FProcessId), [calls = FContext->Calls, element = FElement, AId](TScope&) {
        TVariant variant;
        ++*calls;
        if (element->GetCurrentPropertyValue(static_cast<PROPERTYID>(AId), variant.Put()) != S_OK)
          return std::optional<TPropertyValue>();
        return PropertyFromVariant(variant.Get());
      });
  return value ? std::move(*value) : std::nullopt;
}

std::optional<TPropertyValue> TUiaElement::DoGetCachedPropertyValue(TPropertyId AId) const {
  TVariant value;
  if (FElement->GetCachedPropertyValue(static_cast<PROPERTYID>(AId), value.Put()) != S_OK)
    return std::nullopt;
  return PropertyFromVariant(value.Get());
}

std::optional<TElementArray> TUiaElement::DoFindAll(TTreeScope AScope, const TCondition& ACondition,
                                                    const TCacheRequest* ARequest) {
  std::optional<TCacheRequest> request;
  if (ARequest) request = *ARequest;
  auto found = FContext->Bounded->Call(
      ProcessApplication(FProcessId),
      [context = FContext, element = FElement, AScope, condition = ACondition, request,
       processId = FProcessId](TScope&) -> std::optional<TElementArray> {
        IUIAutomation& automation = *context->Automation.Get();
        const auto platformCondition = MakeCondition(automation, condition);
        if (!platformCondition) return std::nullopt;
        TComPtr<IUIAutomationElementArray> array;
        HRESULT result = E_FAIL;
        if (request) {
          const auto platformRequest = MakeCacheRequest(automation, *request);
          if (!platformRequest) return std::nullopt;
          ++*context->Calls;
          result = element->FindAllBuildCache(static_cast<TreeScope>(AScope), platformCondition.Get(),
                                              platformRequest.Get(), array.Put());
        } else {
          ++*context->Calls;
          result = element->FindAll(static_cast<TreeScope>(AScope), platformCondition.Get(), array.Put());
        }
        if (result != S_OK || !array) return std::nullopt;
        int length = 0;
        if (array->get_Length(&length) != S_OK || length < 0) return std::nullopt;
        TElementArray elements;
        elements.reserve(static_cast<size_t>(length));
        for (int i = 0; i < length; ++i) {
          TComPtr<IUIAutomationElement> item;
          // An element the platform found but could not hand out stays as a null entry.
          if (array->GetElement(i, item.Put()) != S_OK || !item) {
            elements.push_back(nullptr);
          } else {
            elements.push_back(Wrap(context, std::move(item), request ? &*request : nullptr, processId));
          }
        }
        return elements;
      });
  return found ? std::move(*found) : std::nullopt;
}

std::shared_ptr<TAutomationPattern> TUiaElement::DoGetCurrentPattern(TPatternId AId) {
  auto pattern = FContext->Bounded->Call(
      ProcessApplication(FProcessId), [calls = FContext->Calls, element = FElement, AId](TScope&) {
        TComPtr<IUnknown> found;
        ++*calls;
        if (element->GetCurrentPattern(static_cast<PATTERNID>(AId), found.Put()) != S_OK) found.Reset();
        return found;
      });
  if (!pattern || !*pattern) return nullptr;
  return std::make_shared<TUiaPattern>(FContext, AId, std::move(*pattern), FProcessId);
}

TElement TUiaElement::DoBuildUpdatedCache(const TCacheRequest& ARequest) {
  auto updated = FContext->Bounded->Call(
      ProcessApplication(FProcessId),
      [context = FContext, element = FElement, request = ARequest,
       processId = FProcessId](TScope&) -> TElement {
        const auto platformRequest = MakeCacheRequest(*context->Automation.Get(), request);
        if (!platformRequest) return nullptr;
        TComPtr<IUIAutomationElement> fresh;
        ++*context->Calls;
        if (element->BuildUpdatedCache(platformRequest.Get(), fresh.Put()) != S_OK || !fresh) return nullptr;
        return Wrap(context, std::move(fresh), &request, processId);
      });
  return updated ? std::move(*updated) : nullptr;
}

const TUiaElement* AsUia(const TElement& AElement) {
  return dynamic_cast<const TUiaElement*>(AElement.get());
}

IUIAutomationElement* UiaElement(const TElement& AElement) {
  const TUiaElement* element = AsUia(AElement);
  return element ? element->Element() : nullptr;
}

}  // namespace kw::metro
