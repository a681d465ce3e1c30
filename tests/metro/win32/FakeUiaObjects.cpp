// The fake's elements, arrays, patterns, cache requests, conditions and walker.
#define CINTERFACE
#include <initguid.h>

#include "metro/win32/FakeUiaObjects.h"

#include "metro/win32/FakeUiaAllocations.h"

// The vtables name only the slots the fake serves; the others stay null on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace kw::metro::test {

std::atomic<int64_t>& LiveFakeObjects() {
  static std::atomic<int64_t> live{0};
  return live;
}

namespace {

// The value as UI Automation gives it; the BSTRs and arrays it allocates are tracked.
void ToVariant(const std::optional<TPropertyValue>& AValue, VARIANT* AVariant) {
  ::VariantInit(AVariant);
  if (!AValue) return;
  if (const bool* flag = std::get_if<bool>(&*AValue)) {
    AVariant->vt = VT_BOOL;
    AVariant->boolVal = *flag ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (const int32_t* number = std::get_if<int32_t>(&*AValue)) {
    AVariant->vt = VT_I4;
    AVariant->lVal = *number;
  } else if (const std::u16string* text = std::get_if<std::u16string>(&*AValue)) {
    AVariant->vt = VT_BSTR;
    AVariant->bstrVal = TFakeAllocations::Tracked([&] {
      return ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text->data()),
                                 static_cast<UINT>(text->size()));
    });
  } else if (const TRect* rect = std::get_if<TRect>(&*AValue)) {
    SAFEARRAY* array = TFakeAllocations::Tracked([] { return ::SafeArrayCreateVector(VT_R8, 0, 4); });
    double* data = nullptr;
    ::SafeArrayAccessData(array, reinterpret_cast<void**>(&data));
    data[0] = rect->Left;
    data[1] = rect->Top;
    data[2] = rect->Right - rect->Left;
    data[3] = rect->Bottom - rect->Top;
    ::SafeArrayUnaccessData(array);
    AVariant->vt = VT_ARRAY | VT_R8;
    AVariant->parray = array;
  } else if (const auto* id = std::get_if<std::vector<int32_t>>(&*AValue)) {
    SAFEARRAY* array = TFakeAllocations::Tracked(
        [&] { return ::SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(id->size())); });
    LONG* data = nullptr;
    ::SafeArrayAccessData(array, reinterpret_cast<void**>(&data));
    for (size_t i = 0; i < id->size(); ++i) data[i] = (*id)[i];
    ::SafeArrayUnaccessData(array);
    AVariant->vt = VT_ARRAY | VT_I4;
    AVariant->parray = array;
  }
}

// Patterns: one object serving the three pattern interfaces, asked for by the pattern's
// own identifier.
std::optional<TPropertyValue> PatternValue(void* AThis, TPropertyId AId) {
  if (StateOf(AThis).Fails(TFakeCall::GetPatternValue)) return std::nullopt;
  return reinterpret_cast<TFakePattern*>(AThis)->Sim->GetCurrentPropertyValue(AId);
}

HRESULT PatternFlag(void* AThis, TPropertyId AId, BOOL* AResult) {
  const auto value = ValueAs<bool>(PatternValue(AThis, AId));
  if (!value) return FakeFailure;
  *AResult = *value ? TRUE : FALSE;
  return S_OK;
}

HRESULT PatternText(void* AThis, TPropertyId AId, BSTR* AResult) {
  const auto value = ValueAs<std::u16string>(PatternValue(AThis, AId));
  if (!value) return FakeFailure;
  *AResult = TFakeAllocations::Tracked([&] {
    return ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(value->data()),
                               static_cast<UINT>(value->size()));
  });
  return S_OK;
}

HRESULT QueryPattern(void* AThis, REFIID AId, void** AObject) {
  const TPatternId id = reinterpret_cast<TFakePattern*>(AThis)->Sim->Id();
  const IID* served = id == TPatternId::Value    ? &IID_IUIAutomationValuePattern
                      : id == TPatternId::Window ? &IID_IUIAutomationWindowPattern
                                                 : &IID_IUIAutomationLegacyIAccessiblePattern;
  return QueryObject(AThis, AId, AObject, {served});
}

IUIAutomationValuePatternVtbl ValuePatternVtable = {
    .QueryInterface = [](IUIAutomationValuePattern* AThis, REFIID AId,
                         void** AObject) { return QueryPattern(AThis, AId, AObject); },
    .AddRef = [](IUIAutomationValuePattern* AThis) { return AddRefObject(AThis); },
    .Release = [](IUIAutomationValuePattern* AThis) { return ReleaseObject(AThis); },
    .SetValue = [](IUIAutomationValuePattern* AThis, BSTR AValue) -> HRESULT {
      if (StateOf(AThis).Fails(TFakeCall::SetValue)) return FakeFailure;
      const std::u16string text(reinterpret_cast<const char16_t*>(AValue), ::SysStringLen(AValue));
      return reinterpret_cast<TFakePattern*>(AThis)->Sim->SetValue(text) ? S_OK : FakeFailure;
    },
    .get_CurrentValue = [](IUIAutomationValuePattern* AThis,
                           BSTR* AResult) { return PatternText(AThis, TPropertyId::ValueValue, AResult); },
    .get_CurrentIsReadOnly =
        [](IUIAutomationValuePattern* AThis, BOOL* AResult) {
          return PatternFlag(AThis, TPropertyId::ValueIsReadOnly, AResult);
        },
};

IUIAutomationWindowPatternVtbl WindowPatternVtable = {
    .QueryInterface = [](IUIAutomationWindowPattern* AThis, REFIID AId,
                         void** AObject) { return QueryPattern(AThis, AId, AObject); },
    .AddRef = [](IUIAutomationWindowPattern* AThis) { return AddRefObject(AThis); },
    .Release = [](IUIAutomationWindowPattern* AThis) { return ReleaseObject(AThis); },
    .get_CurrentCanMaximize =
        [](IUIAutomationWindowPattern* AThis, BOOL* AResult) {
          return PatternFlag(AThis, TPropertyId::WindowCanMaximize, AResult);
        },
    .get_CurrentCanMinimize =
        [](IUIAutomationWindowPattern* AThis, BOOL* AResult) {
          return PatternFlag(AThis, TPropertyId::WindowCanMinimize, AResult);
        },
    .get_CurrentIsTopmost =
        [](IUIAutomationWindowPattern* AThis, BOOL* AResult) {
          return PatternFlag(AThis, TPropertyId::WindowIsTopmost, AResult);
        },
};

IUIAutomationLegacyIAccessiblePatternVtbl LegacyPatternVtable = {
    .QueryInterface = [](IUIAutomationLegacyIAccessiblePattern* AThis, REFIID AId,
                         void** AObject) { return QueryPattern(AThis, AId, AObject); },
    .AddRef = [](IUIAutomationLegacyIAccessiblePattern* AThis) { return AddRefObject(AThis); },
    .Release = [](IUIAutomationLegacyIAccessiblePattern* AThis) { return ReleaseObject(AThis); },
    .get_CurrentValue =
        [](IUIAutomationLegacyIAccessiblePattern* AThis, BSTR* AResult) {
          return PatternText(AThis, TPropertyId::LegacyIAccessibleValue, AResult);
        },
};

IUIAutomationElementArrayVtbl ArrayVtable = {
    .QueryInterface =
        [](IUIAutomationElementArray* AThis, REFIID AId, void** AObject) {
          return QueryObject(AThis, AId, AObject, {&IID_IUIAutomationElementArray});
        },
    .AddRef = [](IUIAutomationElementArray* AThis) { return AddRefObject(AThis); },
    .Release = [](IUIAutomationElementArray* AThis) { return ReleaseObject(AThis); },
    .get_Length = [](IUIAutomationElementArray* AThis, int* AResult) -> HRESULT {
      if (StateOf(AThis).Fails(TFakeCall::GetLength)) return FakeFailure;
      *AResult = static_cast<int>(reinterpret_cast<TFakeArray*>(AThis)->Elements.size());
      return S_OK;
    },
    .GetElement = [](IUIAutomationElementArray* AThis, int AIndex,
                     IUIAutomationElement** AResult) -> HRESULT {
      *AResult = nullptr;
      const auto& elements = reinterpret_cast<TFakeArray*>(AThis)->Elements;
      if (StateOf(AThis).Fails(TFakeCall::GetElement)) return FakeFailure;
      if (AIndex < 0 || static_cast<size_t>(AIndex) >= elements.size()) return E_INVALIDARG;
      return HandOut(reinterpret_cast<TFakeObject*>(AThis)->State, elements[static_cast<size_t>(AIndex)],
                     AResult);
    },
};

IUIAutomationCacheRequestVtbl CacheRequestVtable = {
    .QueryInterface =
        [](IUIAutomationCacheRequest* AThis, REFIID AId, void** AObject) {
          return QueryObject(AThis, AId, AObject, {&IID_IUIAutomationCacheRequest});
        },
    .AddRef = [](IUIAutomationCacheRequest* AThis) { return AddRefObject(AThis); },
    .Release = [](IUIAutomationCacheRequest* AThis) { return ReleaseObject(AThis); },
    .AddProperty = [](IUIAutomationCacheRequest* AThis, PROPERTYID AId) -> HRESULT {
      if (StateOf(AThis).Fails(TFakeCall::AddProperty)) return FakeFailure;
      reinterpret_cast<TFakeCacheRequest*>(AThis)->Request.Add(static_cast<TPropertyId>(AId));
      return S_OK;
    },
};

IUIAutomationConditionVtbl ConditionVtable = {
    .QueryInterface =
        [](IUIAutomationCondition* AThis, REFIID AId, void** AObject) {
          return QueryObject(AThis, AId, AObject, {&IID_IUIAutomationCondition});
        },
    .AddRef = [](IUIAutomationCondition* AThis) { return AddRefObject(AThis); },
    .Release = [](IUIAutomationCondition* AThis) { return ReleaseObject(AThis); },
};

HRESULT FindAll(IUIAutomationElement* AThis, TreeScope AScope, IUIAutomationCondition* ACondition,
                IUIAutomationCacheRequest* ARequest, IUIAutomationElementArray** AResult) {
  *AResult = nullptr;
  if (StateOf(AThis).Fails(TFakeCall::FindAll) || !ACondition) return FakeFailure;
  const TCondition& condition = ConditionOf(ACondition);
  const auto scope = static_cast<TTreeScope>(AScope);
  const auto found = ARequest ? SimOf(AThis)->FindAllBuildCache(scope, condition, RequestOf(ARequest))
                              : SimOf(AThis)->FindAll(scope, condition);
  if (!found) return FakeFailure;
  *AResult = reinterpret_cast<IUIAutomationElementArray*>(
      Make<TFakeArray>(&ArrayVtable, reinterpret_cast<TFakeObject*>(AThis)->State, *found));
  return S_OK;
}

IUIAutomationElementVtbl ElementVtable = {
    .QueryInterface =
        [](IUIAutomationElement* AThis, REFIID AId, void** AObject) {
          return QueryObject(AThis, AId, AObject, {&IID_IUIAutomationElement});
        },
    .AddRef = [](IUIAutomationElement* AThis) { return AddRefObject(AThis); },
    .Release = [](IUIAutomationElement* AThis) { return ReleaseObject(AThis); },
    .FindAll =
        [](IUIAutomationElement* AThis, TreeScope AScope, IUIAutomationCondition* ACondition,
           IUIAutomationElementArray** AResult) {
          return FindAll(AThis, AScope, ACondition, nullptr, AResult);
        },
    .FindAllBuildCache =
        [](IUIAutomationElement* AThis, TreeScope AScope, IUIAutomationCondition* ACondition,
           IUIAutomationCacheRequest* ARequest, IUIAutomationElementArray** AResult) {
          return FindAll(AThis, AScope, ACondition, ARequest, AResult);
        },
    .BuildUpdatedCache = [](IUIAutomationElement* AThis, IUIAutomationCacheRequest* ARequest,
                            IUIAutomationElement** AResult) -> HRESULT {
      *AResult = nullptr;
      if (StateOf(AThis).Fails(TFakeCall::BuildUpdatedCache)) return FakeFailure;
      const TElement updated = SimOf(AThis)->BuildUpdatedCache(RequestOf(ARequest));
      if (!updated) return FakeFailure;
      return HandOut(reinterpret_cast<TFakeObject*>(AThis)->State, updated, AResult);
    },
    .GetCurrentPropertyValue = [](IUIAutomationElement* AThis, PROPERTYID AId, VARIANT* AResult) -> HRESULT {
      ::VariantInit(AResult);
      if (StateOf(AThis).Fails(TFakeCall::GetCurrentPropertyValue)) return FakeFailure;
      const auto value = SimOf(AThis)->GetCurrentPropertyValue(static_cast<TPropertyId>(AId));
      // The element is gone, as the scripted desktop says by failing every read.
      if (!value && !SimOf(AThis)->GetCurrentPropertyValue(TPropertyId::ProcessId)) return FakeFailure;
      ToVariant(value, AResult);
      return S_OK;
    },
    .GetCachedPropertyValue = [](IUIAutomationElement* AThis, PROPERTYID AId, VARIANT* AResult) -> HRESULT {
      ::VariantInit(AResult);
      if (StateOf(AThis).Fails(TFakeCall::GetCachedPropertyValue)) return FakeFailure;
      ToVariant(SimOf(AThis)->GetCachedPropertyValue(static_cast<TPropertyId>(AId)), AResult);
      return S_OK;
    },
    .GetCurrentPattern = [](IUIAutomationElement* AThis, PATTERNID AId, IUnknown** AResult) -> HRESULT {
      *AResult = nullptr;
      if (StateOf(AThis).Fails(TFakeCall::GetCurrentPattern)) return FakeFailure;
      auto pattern = SimOf(AThis)->GetCurrentPattern(static_cast<TPatternId>(AId));
      // No such pattern: S_OK and nothing, as UI Automation answers.
      if (!pattern) return S_OK;
      const void* vtable = pattern->Id() == TPatternId::Value ? static_cast<const void*>(&ValuePatternVtable)
                           : pattern->Id() == TPatternId::Window
                               ? static_cast<const void*>(&WindowPatternVtable)
                               : static_cast<const void*>(&LegacyPatternVtable);
      *AResult = reinterpret_cast<IUnknown*>(
          Make<TFakePattern>(vtable, reinterpret_cast<TFakeObject*>(AThis)->State, std::move(pattern)));
      return S_OK;
    },
};

HRESULT Walk(IUIAutomationTreeWalker* AThis, TFakeCall ACall, IUIAutomationElement* AElement,
             IUIAutomationCacheRequest* ARequest, IUIAutomationElement** AResult) {
  *AResult = nullptr;
  TFakeState& state = StateOf(AThis);
  if (state.Fails(ACall) || !AElement) return FakeFailure;
  const TElement& element = SimOf(AElement);
  TElement found;
  if (ACall == TFakeCall::GetParentElement) {
    found = ARequest ? state.Session->GetParentElementBuildCache(element, RequestOf(ARequest))
                     : state.Session->GetParentElement(element);
  } else {
    found = ARequest ? state.Session->GetFirstChildElementBuildCache(element, RequestOf(ARequest))
                     : state.Session->GetFirstChildElement(element);
  }
  return HandOut(reinterpret_cast<TFakeObject*>(AThis)->State, found, AResult);
}

IUIAutomationTreeWalkerVtbl WalkerVtable = {
    .QueryInterface =
        [](IUIAutomationTreeWalker* AThis, REFIID AId, void** AObject) {
          return QueryObject(AThis, AId, AObject, {&IID_IUIAutomationTreeWalker});
        },
    .AddRef = [](IUIAutomationTreeWalker* AThis) { return AddRefObject(AThis); },
    .Release = [](IUIAutomationTreeWalker* AThis) { return ReleaseObject(AThis); },
    .GetParentElement =
        [](IUIAutomationTreeWalker* AThis, IUIAutomationElement* AElement, IUIAutomationElement** AResult) {
          return Walk(AThis, TFakeCall::GetParentElement, AElement, nullptr, AResult);
        },
    .GetFirstChildElement =
        [](IUIAutomationTreeWalker* AThis, IUIAutomationElement* AElement, IUIAutomationElement** AResult) {
          return Walk(AThis, TFakeCall::GetFirstChildElement, AElement, nullptr, AResult);
        },
    .GetParentElementBuildCache =
        [](IUIAutomationTreeWalker* AThis, IUIAutomationElement* AElement,
           IUIAutomationCacheRequest* ARequest, IUIAutomationElement** AResult) {
          return Walk(AThis, TFakeCall::GetParentElement, AElement, ARequest, AResult);
        },
    .GetFirstChildElementBuildCache =
        [](IUIAutomationTreeWalker* AThis, IUIAutomationElement* AElement,
           IUIAutomationCacheRequest* ARequest, IUIAutomationElement** AResult) {
          return Walk(AThis, TFakeCall::GetFirstChildElement, AElement, ARequest, AResult);
        },
};

}  // namespace

IUIAutomationElement* NewFakeElement(const std::shared_ptr<TFakeState>& AState, const TElement& ASim) {
  return reinterpret_cast<IUIAutomationElement*>(Make<TFakeElement>(&ElementVtable, AState, ASim));
}

IUIAutomationTreeWalker* NewFakeWalker(const std::shared_ptr<TFakeState>& AState) {
  return reinterpret_cast<IUIAutomationTreeWalker*>(Make<TFakeWalker>(&WalkerVtable, AState));
}

IUIAutomationCacheRequest* NewFakeCacheRequest(const std::shared_ptr<TFakeState>& AState) {
  return reinterpret_cast<IUIAutomationCacheRequest*>(Make<TFakeCacheRequest>(&CacheRequestVtable, AState));
}

IUIAutomationCondition* NewFakeCondition(const std::shared_ptr<TFakeState>& AState, TCondition ACondition) {
  return reinterpret_cast<IUIAutomationCondition*>(
      Make<TFakeCondition>(&ConditionVtable, AState, std::move(ACondition)));
}

HRESULT HandOut(const std::shared_ptr<TFakeState>& AState, const TElement& ASim,
                IUIAutomationElement** AResult) {
  if (!AResult) return E_POINTER;
  *AResult = ASim ? NewFakeElement(AState, ASim) : nullptr;
  return S_OK;
}

std::optional<TPropertyValue> FromVariant(const VARIANT& AVariant) {
  switch (AVariant.vt) {
    case VT_BOOL:
      return AVariant.boolVal != VARIANT_FALSE;
    case VT_I4:
      return static_cast<int32_t>(AVariant.lVal);
    case VT_BSTR:
      return std::u16string(reinterpret_cast<const char16_t*>(AVariant.bstrVal),
                            ::SysStringLen(AVariant.bstrVal));
    default:
      return std::nullopt;
  }
}

}  // namespace kw::metro::test
