// The fake is written against the C binding of the COM interfaces: each vtable below names
// the slots it fills, and the compiler checks every name and signature against Wine's
// IDL-generated declarations. A slot left empty is one the fake does not serve.
#define CINTERFACE
#define COBJMACROS
#include <windows.h>

#include <initguid.h>
#include <ole2.h>
#include <oleauto.h>

#include <uiautomationclient.h>

#include <array>
#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include "metro/win32/FakeUiAutomation.h"

// The vtables name only the slots the fake serves; the others stay null on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace kw::metro::test {

namespace {

std::atomic<int64_t> LiveCount{0};

// Sees every task-allocator block the system allocates and frees, and remembers those the
// fake allocated while it was making a BSTR or an array to hand out.
class TAllocationSpy final : public IMallocSpy {
 public:
  TAllocationSpy() {
    static IMallocSpyVtbl vtable = {
        .QueryInterface = [](IMallocSpy* AThis, REFIID AId, void** AObject) -> HRESULT {
          if (IsEqualIID(AId, IID_IUnknown) || IsEqualIID(AId, IID_IMallocSpy)) {
            *AObject = AThis;
            return S_OK;
          }
          *AObject = nullptr;
          return E_NOINTERFACE;
        },
        .AddRef = [](IMallocSpy*) -> ULONG { return 2; },
        .Release = [](IMallocSpy*) -> ULONG { return 1; },
        .PreAlloc = [](IMallocSpy*, SIZE_T ASize) -> SIZE_T { return ASize; },
        .PostAlloc = [](IMallocSpy* AThis, void* ABlock) -> void* {
          Of(AThis).Allocated(ABlock);
          return ABlock;
        },
        .PreFree = [](IMallocSpy* AThis, void* ABlock, BOOL) -> void* {
          Of(AThis).Freed(ABlock);
          return ABlock;
        },
        .PostFree = [](IMallocSpy*, BOOL) {},
        .PreRealloc = [](IMallocSpy* AThis, void* ABlock, SIZE_T ASize, void** ANew, BOOL) -> SIZE_T {
          Of(AThis).Freed(ABlock);
          *ANew = ABlock;
          return ASize;
        },
        .PostRealloc = [](IMallocSpy* AThis, void* ABlock, BOOL) -> void* {
          Of(AThis).Allocated(ABlock);
          return ABlock;
        },
        .PreGetSize = [](IMallocSpy*, void* ABlock, BOOL) -> void* { return ABlock; },
        .PostGetSize = [](IMallocSpy*, SIZE_T ASize, BOOL) -> SIZE_T { return ASize; },
        .PreDidAlloc = [](IMallocSpy*, void* ABlock, BOOL) -> void* { return ABlock; },
        .PostDidAlloc = [](IMallocSpy*, void*, BOOL, int AResult) -> int { return AResult; },
        .PreHeapMinimize = [](IMallocSpy*) {},
        .PostHeapMinimize = [](IMallocSpy*) {},
    };
    lpVtbl = &vtable;
  }

  // Runs AAllocate, remembering the blocks it allocates on this thread.
  template <class TAllocate>
  auto Tracked(TAllocate&& AAllocate) {
    Tracking = true;
    auto result = AAllocate();
    Tracking = false;
    return result;
  }
  int64_t Live() {
    std::lock_guard lock(FLock);
    return static_cast<int64_t>(FBlocks.size());
  }
  bool Counting() const { return FRegistered && FCounting; }

  static TAllocationSpy& Instance() {
    // Registered once for the process and never revoked: a spy cannot go while blocks it
    // saw are alive.
    static TAllocationSpy* spy = [] {
      auto* made = new TAllocationSpy;
      made->FRegistered = ::CoRegisterMallocSpy(made) == S_OK;
      if (made->FRegistered) {
        // A BSTR freed at once shows the system reports frees (no BSTR cache).
        const BSTR probe = made->Tracked([] { return ::SysAllocString(L"probe"); });
        ::SysFreeString(probe);
        made->FCounting = made->Live() == 0;
      }
      return made;
    }();
    return *spy;
  }

 private:
  static TAllocationSpy& Of(IMallocSpy* AThis) { return *static_cast<TAllocationSpy*>(AThis); }
  void Allocated(void* ABlock) {
    if (!Tracking || !ABlock) return;
    std::lock_guard lock(FLock);
    FBlocks.insert(ABlock);
  }
  void Freed(void* ABlock) {
    std::lock_guard lock(FLock);
    FBlocks.erase(ABlock);
  }

  static thread_local bool Tracking;
  std::mutex FLock;
  std::set<void*> FBlocks;
  bool FRegistered = false;
  bool FCounting = false;
};

thread_local bool TAllocationSpy::Tracking = false;

}  // namespace

struct TFakeState {
  std::shared_ptr<TAutomation> Session;
  mutable std::mutex Lock;
  std::array<int, FakeCallCount> Failures{};
  std::array<uint64_t, FakeCallCount> Counts{};
  DWORD ConnectionTimeout = 0;
  DWORD TransactionTimeout = 0;
  struct TRegistration {
    bool Focus;
    EVENTID Event;
    TElement Element;
    void* Handler;
    TEventSubscription Subscription;
  };
  std::vector<TRegistration> Registrations;

  // Counts the call; true when it must fail.
  bool Fails(TFakeCall ACall) {
    std::lock_guard lock(Lock);
    const auto index = static_cast<size_t>(ACall);
    ++Counts[index];
    if (Failures[index] == 0) return false;
    --Failures[index];
    return true;
  }
};

namespace {

// The first member of every fake object is its vtable pointer, as COM's C binding lays out
// an interface. No virtual functions: they would put a pointer of their own first.
struct TFakeObject {
  const void* Vtable;
  std::atomic<ULONG> References{1};
  std::shared_ptr<TFakeState> State;
  void (*Destroy)(TFakeObject*);
};

// An error HRESULT UI Automation gives for an element whose UI has gone.
constexpr HRESULT FakeFailure = static_cast<HRESULT>(0x80040201);

template <class TObject, class... TArgs>
TObject* Make(const void* AVtable, std::shared_ptr<TFakeState> AState, TArgs&&... AArgs) {
  auto* object = new TObject{{AVtable, {1}, std::move(AState), nullptr}, std::forward<TArgs>(AArgs)...};
  object->Header.Destroy = [](TFakeObject* AObject) { delete reinterpret_cast<TObject*>(AObject); };
  ++LiveCount;
  return object;
}

ULONG AddRefObject(void* AThis) { return ++static_cast<TFakeObject*>(AThis)->References; }

ULONG ReleaseObject(void* AThis) {
  auto* object = static_cast<TFakeObject*>(AThis);
  const ULONG left = --object->References;
  if (left == 0) {
    object->Destroy(object);
    --LiveCount;
  }
  return left;
}

HRESULT QueryObject(void* AThis, REFIID AId, void** AObject, std::initializer_list<const IID*> AIds) {
  if (!AObject) return E_POINTER;
  *AObject = nullptr;
  if (IsEqualIID(AId, IID_IUnknown)) {
    *AObject = AThis;
  } else {
    for (const IID* id : AIds) {
      if (IsEqualIID(AId, *id)) *AObject = AThis;
    }
  }
  if (!*AObject) return E_NOINTERFACE;
  AddRefObject(AThis);
  return S_OK;
}

TFakeState& StateOf(void* AThis) { return *static_cast<TFakeObject*>(AThis)->State; }

struct TFakeElement {
  TFakeObject Header;
  TElement Sim;
};
struct TFakeArray {
  TFakeObject Header;
  TElementArray Elements;
};
struct TFakeCacheRequest {
  TFakeObject Header;
  TCacheRequest Request;
};
struct TFakeCondition {
  TFakeObject Header;
  TCondition Condition;
};
struct TFakePattern {
  TFakeObject Header;
  std::shared_ptr<TAutomationPattern> Sim;
};
struct TFakeWalker {
  TFakeObject Header;
};
struct TFakeAutomation {
  TFakeObject Header;
};

IUIAutomationElement* NewFakeElement(const std::shared_ptr<TFakeState>& AState, const TElement& ASim);

// The value as UI Automation gives it; the BSTRs and arrays it allocates are tracked.
void ToVariant(const std::optional<TPropertyValue>& AValue, VARIANT* AVariant) {
  ::VariantInit(AVariant);
  if (!AValue) return;
  TAllocationSpy& spy = TAllocationSpy::Instance();
  if (const bool* flag = std::get_if<bool>(&*AValue)) {
    AVariant->vt = VT_BOOL;
    AVariant->boolVal = *flag ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (const int32_t* number = std::get_if<int32_t>(&*AValue)) {
    AVariant->vt = VT_I4;
    AVariant->lVal = *number;
  } else if (const std::u16string* text = std::get_if<std::u16string>(&*AValue)) {
    AVariant->vt = VT_BSTR;
    AVariant->bstrVal = spy.Tracked([&] {
      return ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text->data()), static_cast<UINT>(text->size()));
    });
  } else if (const TRect* rect = std::get_if<TRect>(&*AValue)) {
    SAFEARRAY* array = spy.Tracked([] { return ::SafeArrayCreateVector(VT_R8, 0, 4); });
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
    SAFEARRAY* array = spy.Tracked([&] { return ::SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(id->size())); });
    LONG* data = nullptr;
    ::SafeArrayAccessData(array, reinterpret_cast<void**>(&data));
    for (size_t i = 0; i < id->size(); ++i) data[i] = (*id)[i];
    ::SafeArrayUnaccessData(array);
    AVariant->vt = VT_ARRAY | VT_I4;
    AVariant->parray = array;
  }
}

std::optional<TPropertyValue> FromVariant(const VARIANT& AVariant) {
  switch (AVariant.vt) {
    case VT_BOOL:
      return AVariant.boolVal != VARIANT_FALSE;
    case VT_I4:
      return static_cast<int32_t>(AVariant.lVal);
    case VT_BSTR:
      return std::u16string(reinterpret_cast<const char16_t*>(AVariant.bstrVal), ::SysStringLen(AVariant.bstrVal));
    default:
      return std::nullopt;
  }
}

const TElement& SimOf(IUIAutomationElement* AElement) { return reinterpret_cast<TFakeElement*>(AElement)->Sim; }

HRESULT HandOut(const std::shared_ptr<TFakeState>& AState, const TElement& ASim, IUIAutomationElement** AResult) {
  if (!AResult) return E_POINTER;
  *AResult = ASim ? NewFakeElement(AState, ASim) : nullptr;
  return S_OK;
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
  *AResult = TAllocationSpy::Instance().Tracked([&] {
    return ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(value->data()), static_cast<UINT>(value->size()));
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
    .QueryInterface = [](IUIAutomationValuePattern* AThis, REFIID AId, void** AObject) {
      return QueryPattern(AThis, AId, AObject);
    },
    .AddRef = [](IUIAutomationValuePattern* AThis) { return AddRefObject(AThis); },
    .Release = [](IUIAutomationValuePattern* AThis) { return ReleaseObject(AThis); },
    .SetValue = [](IUIAutomationValuePattern* AThis, BSTR AValue) -> HRESULT {
      if (StateOf(AThis).Fails(TFakeCall::SetValue)) return FakeFailure;
      const std::u16string text(reinterpret_cast<const char16_t*>(AValue), ::SysStringLen(AValue));
      return reinterpret_cast<TFakePattern*>(AThis)->Sim->SetValue(text) ? S_OK : FakeFailure;
    },
    .get_CurrentValue = [](IUIAutomationValuePattern* AThis, BSTR* AResult) {
      return PatternText(AThis, TPropertyId::ValueValue, AResult);
    },
    .get_CurrentIsReadOnly = [](IUIAutomationValuePattern* AThis, BOOL* AResult) {
      return PatternFlag(AThis, TPropertyId::ValueIsReadOnly, AResult);
    },
};

IUIAutomationWindowPatternVtbl WindowPatternVtable = {
    .QueryInterface = [](IUIAutomationWindowPattern* AThis, REFIID AId, void** AObject) {
      return QueryPattern(AThis, AId, AObject);
    },
    .AddRef = [](IUIAutomationWindowPattern* AThis) { return AddRefObject(AThis); },
    .Release = [](IUIAutomationWindowPattern* AThis) { return ReleaseObject(AThis); },
    .get_CurrentCanMaximize = [](IUIAutomationWindowPattern* AThis, BOOL* AResult) {
      return PatternFlag(AThis, TPropertyId::WindowCanMaximize, AResult);
    },
    .get_CurrentCanMinimize = [](IUIAutomationWindowPattern* AThis, BOOL* AResult) {
      return PatternFlag(AThis, TPropertyId::WindowCanMinimize, AResult);
    },
    .get_CurrentIsTopmost = [](IUIAutomationWindowPattern* AThis, BOOL* AResult) {
      return PatternFlag(AThis, TPropertyId::WindowIsTopmost, AResult);
    },
};

IUIAutomationLegacyIAccessiblePatternVtbl LegacyPatternVtable = {
    .QueryInterface = [](IUIAutomationLegacyIAccessiblePattern* AThis, REFIID AId, void** AObject) {
      return QueryPattern(AThis, AId, AObject);
    },
    .AddRef = [](IUIAutomationLegacyIAccessiblePattern* AThis) { return AddRefObject(AThis); },
    .Release = [](IUIAutomationLegacyIAccessiblePattern* AThis) { return ReleaseObject(AThis); },
    .get_CurrentValue = [](IUIAutomationLegacyIAccessiblePattern* AThis, BSTR* AResult) {
      return PatternText(AThis, TPropertyId::LegacyIAccessibleValue, AResult);
    },
};

IUIAutomationElementArrayVtbl ArrayVtable = {
    .QueryInterface = [](IUIAutomationElementArray* AThis, REFIID AId, void** AObject) {
      return QueryObject(AThis, AId, AObject, {&IID_IUIAutomationElementArray});
    },
    .AddRef = [](IUIAutomationElementArray* AThis) { return AddRefObject(AThis); },
    .Release = [](IUIAutomationElementArray* AThis) { return ReleaseObject(AThis); },
    .get_Length = [](IUIAutomationElementArray* AThis, int* AResult) -> HRESULT {
      if (StateOf(AThis).Fails(TFakeCall::GetLength)) return FakeFailure;
      *AResult = static_cast<int>(reinterpret_cast<TFakeArray*>(AThis)->Elements.size());
      return S_OK;
    },
    .GetElement = [](IUIAutomationElementArray* AThis, int AIndex, IUIAutomationElement** AResult) -> HRESULT {
      *AResult = nullptr;
      const auto& elements = reinterpret_cast<TFakeArray*>(AThis)->Elements;
      if (StateOf(AThis).Fails(TFakeCall::GetElement)) return FakeFailure;
      if (AIndex < 0 || static_cast<size_t>(AIndex) >= elements.size()) return E_INVALIDARG;
      return HandOut(reinterpret_cast<TFakeObject*>(AThis)->State, elements[static_cast<size_t>(AIndex)], AResult);
    },
};

IUIAutomationCacheRequestVtbl CacheRequestVtable = {
    .QueryInterface = [](IUIAutomationCacheRequest* AThis, REFIID AId, void** AObject) {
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
    .QueryInterface = [](IUIAutomationCondition* AThis, REFIID AId, void** AObject) {
      return QueryObject(AThis, AId, AObject, {&IID_IUIAutomationCondition});
    },
    .AddRef = [](IUIAutomationCondition* AThis) { return AddRefObject(AThis); },
    .Release = [](IUIAutomationCondition* AThis) { return ReleaseObject(AThis); },
};

const TCacheRequest& RequestOf(IUIAutomationCacheRequest* ARequest) {
  return reinterpret_cast<TFakeCacheRequest*>(ARequest)->Request;
}

HRESULT FindAll(IUIAutomationElement* AThis, TreeScope AScope, IUIAutomationCondition* ACondition,
                IUIAutomationCacheRequest* ARequest, IUIAutomationElementArray** AResult) {
  *AResult = nullptr;
  if (StateOf(AThis).Fails(TFakeCall::FindAll) || !ACondition) return FakeFailure;
  const TCondition& condition = reinterpret_cast<TFakeCondition*>(ACondition)->Condition;
  const auto scope = static_cast<TTreeScope>(AScope);
  const auto found = ARequest ? SimOf(AThis)->FindAllBuildCache(scope, condition, RequestOf(ARequest))
                              : SimOf(AThis)->FindAll(scope, condition);
  if (!found) return FakeFailure;
  *AResult = reinterpret_cast<IUIAutomationElementArray*>(
      Make<TFakeArray>(&ArrayVtable, reinterpret_cast<TFakeObject*>(AThis)->State, *found));
  return S_OK;
}

IUIAutomationElementVtbl ElementVtable = {
    .QueryInterface = [](IUIAutomationElement* AThis, REFIID AId, void** AObject) {
      return QueryObject(AThis, AId, AObject, {&IID_IUIAutomationElement});
    },
    .AddRef = [](IUIAutomationElement* AThis) { return AddRefObject(AThis); },
    .Release = [](IUIAutomationElement* AThis) { return ReleaseObject(AThis); },
    .FindAll = [](IUIAutomationElement* AThis, TreeScope AScope, IUIAutomationCondition* ACondition,
                  IUIAutomationElementArray** AResult) { return FindAll(AThis, AScope, ACondition, nullptr, AResult); },
    .FindAllBuildCache = [](IUIAutomationElement* AThis, TreeScope AScope, IUIAutomationCondition* ACondition,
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
      const void* vtable = pattern->Id() == TPatternId::Value    ? static_cast<const void*>(&ValuePatternVtable)
                           : pattern->Id() == TPatternId::Window ? static_cast<const void*>(&WindowPatternVtable)
                                                                 : static_cast<const void*>(&LegacyPatternVtable);
      *AResult = reinterpret_cast<IUnknown*>(
          Make<TFakePattern>(vtable, reinterpret_cast<TFakeObject*>(AThis)->State, std::move(pattern)));
      return S_OK;
    },
};

IUIAutomationElement* NewFakeElement(const std::shared_ptr<TFakeState>& AState, const TElement& ASim) {
  return reinterpret_cast<IUIAutomationElement*>(Make<TFakeElement>(&ElementVtable, AState, ASim));
}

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
    .QueryInterface = [](IUIAutomationTreeWalker* AThis, REFIID AId, void** AObject) {
      return QueryObject(AThis, AId, AObject, {&IID_IUIAutomationTreeWalker});
    },
    .AddRef = [](IUIAutomationTreeWalker* AThis) { return AddRefObject(AThis); },
    .Release = [](IUIAutomationTreeWalker* AThis) { return ReleaseObject(AThis); },
    .GetParentElement = [](IUIAutomationTreeWalker* AThis, IUIAutomationElement* AElement,
                           IUIAutomationElement** AResult) {
      return Walk(AThis, TFakeCall::GetParentElement, AElement, nullptr, AResult);
    },
    .GetFirstChildElement = [](IUIAutomationTreeWalker* AThis, IUIAutomationElement* AElement,
                               IUIAutomationElement** AResult) {
      return Walk(AThis, TFakeCall::GetFirstChildElement, AElement, nullptr, AResult);
    },
    .GetParentElementBuildCache = [](IUIAutomationTreeWalker* AThis, IUIAutomationElement* AElement,
                                     IUIAutomationCacheRequest* ARequest, IUIAutomationElement** AResult) {
      return Walk(AThis, TFakeCall::GetParentElement, AElement, ARequest, AResult);
    },
    .GetFirstChildElementBuildCache = [](IUIAutomationTreeWalker* AThis, IUIAutomationElement* AElement,
                                         IUIAutomationCacheRequest* ARequest, IUIAutomationElement** AResult) {
      return Walk(AThis, TFakeCall::GetFirstChildElement, AElement, ARequest, AResult);
    },
};

// Passes the scripted desktop's events to a registered COM handler on the desktop's
// thread, holding a reference to the handler for as long as it is registered there.
class TForwarder final : public IAutomationEventHandler, public IFocusChangedEventHandler {
 public:
  TForwarder(std::shared_ptr<TFakeState> AState, IUnknown* AHandler) : FState(std::move(AState)), FHandler(AHandler) {
    IUnknown_AddRef(FHandler);
  }
  ~TForwarder() { IUnknown_Release(FHandler); }
  void HandleAutomationEvent(const TElement& ASender, TEventId AEventId) noexcept override {
    IUIAutomationElement* sender = ASender ? NewFakeElement(FState, ASender) : nullptr;
    auto* handler = reinterpret_cast<IUIAutomationEventHandler*>(FHandler);
    handler->lpVtbl->HandleAutomationEvent(handler, sender, static_cast<EVENTID>(AEventId));
    if (sender) IUIAutomationElement_Release(sender);
  }
  void HandleFocusChangedEvent(const TElement& ASender) noexcept override {
    IUIAutomationElement* sender = ASender ? NewFakeElement(FState, ASender) : nullptr;
    auto* handler = reinterpret_cast<IUIAutomationFocusChangedEventHandler*>(FHandler);
    handler->lpVtbl->HandleFocusChangedEvent(handler, sender);
    if (sender) IUIAutomationElement_Release(sender);
  }

 private:
  std::shared_ptr<TFakeState> FState;
  IUnknown* FHandler;
};

TFakeState& AutomationState(IUIAutomation2* AThis) { return StateOf(AThis); }

HRESULT NewCondition(IUIAutomation2* AThis, TCondition ACondition, IUIAutomationCondition** AResult) {
  *AResult = reinterpret_cast<IUIAutomationCondition*>(
      Make<TFakeCondition>(&ConditionVtable, reinterpret_cast<TFakeObject*>(AThis)->State, std::move(ACondition)));
  return S_OK;
}

// Removes the registrations AMatch picks, each from the scripted desktop too.
HRESULT RemoveRegistrations(IUIAutomation2* AThis, const std::function<bool(const TFakeState::TRegistration&)>& AMatch,
                            bool AOne) {
  TFakeState& state = AutomationState(AThis);
  std::vector<TFakeState::TRegistration> removed;
  {
    std::lock_guard lock(state.Lock);
    for (auto entry = state.Registrations.begin(); entry != state.Registrations.end();) {
      if (AMatch(*entry) && (!AOne || removed.empty())) {
        removed.push_back(*entry);
        entry = state.Registrations.erase(entry);
      } else {
        ++entry;
      }
    }
  }
  for (const auto& registration : removed) state.Session->RemoveAutomationEventHandler(registration.Subscription);
  return AOne && removed.empty() ? E_INVALIDARG : S_OK;
}

IUIAutomation2Vtbl AutomationVtable = {
    .QueryInterface = [](IUIAutomation2* AThis, REFIID AId, void** AObject) {
      return QueryObject(AThis, AId, AObject, {&IID_IUIAutomation, &IID_IUIAutomation2});
    },
    .AddRef = [](IUIAutomation2* AThis) { return AddRefObject(AThis); },
    .Release = [](IUIAutomation2* AThis) { return ReleaseObject(AThis); },
    .CompareElements = [](IUIAutomation2* AThis, IUIAutomationElement* A, IUIAutomationElement* B,
                          BOOL* AResult) -> HRESULT {
      if (AutomationState(AThis).Fails(TFakeCall::CompareElements) || !A || !B) return FakeFailure;
      const auto same = AutomationState(AThis).Session->CompareElements(SimOf(A), SimOf(B));
      if (!same) return FakeFailure;
      *AResult = *same ? TRUE : FALSE;
      return S_OK;
    },
    .GetRootElement = [](IUIAutomation2* AThis, IUIAutomationElement** AResult) -> HRESULT {
      *AResult = nullptr;
      if (AutomationState(AThis).Fails(TFakeCall::GetRootElement)) return FakeFailure;
      return HandOut(reinterpret_cast<TFakeObject*>(AThis)->State, AutomationState(AThis).Session->GetRootElement(),
                     AResult);
    },
    .GetRootElementBuildCache = [](IUIAutomation2* AThis, IUIAutomationCacheRequest* ARequest,
                                   IUIAutomationElement** AResult) -> HRESULT {
      *AResult = nullptr;
      if (AutomationState(AThis).Fails(TFakeCall::GetRootElement)) return FakeFailure;
      return HandOut(reinterpret_cast<TFakeObject*>(AThis)->State,
                     AutomationState(AThis).Session->GetRootElementBuildCache(RequestOf(ARequest)), AResult);
    },
    .get_RawViewWalker = [](IUIAutomation2* AThis, IUIAutomationTreeWalker** AResult) -> HRESULT {
      *AResult = nullptr;
      if (AutomationState(AThis).Fails(TFakeCall::GetRawViewWalker)) return FakeFailure;
      *AResult = reinterpret_cast<IUIAutomationTreeWalker*>(
          Make<TFakeWalker>(&WalkerVtable, reinterpret_cast<TFakeObject*>(AThis)->State));
      return S_OK;
    },
    .CreateCacheRequest = [](IUIAutomation2* AThis, IUIAutomationCacheRequest** AResult) -> HRESULT {
      *AResult = nullptr;
      if (AutomationState(AThis).Fails(TFakeCall::CreateCacheRequest)) return FakeFailure;
      *AResult = reinterpret_cast<IUIAutomationCacheRequest*>(
          Make<TFakeCacheRequest>(&CacheRequestVtable, reinterpret_cast<TFakeObject*>(AThis)->State));
      return S_OK;
    },
    .CreateTrueCondition = [](IUIAutomation2* AThis, IUIAutomationCondition** AResult) -> HRESULT {
      *AResult = nullptr;
      if (AutomationState(AThis).Fails(TFakeCall::CreateCondition)) return FakeFailure;
      return NewCondition(AThis, TCondition::True(), AResult);
    },
    .CreatePropertyCondition = [](IUIAutomation2* AThis, PROPERTYID AId, VARIANT AValue,
                                  IUIAutomationCondition** AResult) -> HRESULT {
      *AResult = nullptr;
      if (AutomationState(AThis).Fails(TFakeCall::CreateCondition)) return FakeFailure;
      auto value = FromVariant(AValue);
      if (!value) return E_INVALIDARG;
      return NewCondition(AThis, TCondition::Property(static_cast<TPropertyId>(AId), std::move(*value)), AResult);
    },
    .CreateAndCondition = [](IUIAutomation2* AThis, IUIAutomationCondition* A, IUIAutomationCondition* B,
                             IUIAutomationCondition** AResult) -> HRESULT {
      *AResult = nullptr;
      if (AutomationState(AThis).Fails(TFakeCall::CreateCondition) || !A || !B) return FakeFailure;
      return NewCondition(AThis,
                          TCondition::And(reinterpret_cast<TFakeCondition*>(A)->Condition,
                                          reinterpret_cast<TFakeCondition*>(B)->Condition),
                          AResult);
    },
    .AddAutomationEventHandler = [](IUIAutomation2* AThis, EVENTID AEvent, IUIAutomationElement* AElement,
                                    TreeScope AScope, IUIAutomationCacheRequest* ARequest,
                                    IUIAutomationEventHandler* AHandler) -> HRESULT {
      TFakeState& state = AutomationState(AThis);
      if (state.Fails(TFakeCall::AddEventHandler) || !AElement || !AHandler) return FakeFailure;
      auto forwarder =
          std::make_shared<TForwarder>(reinterpret_cast<TFakeObject*>(AThis)->State, reinterpret_cast<IUnknown*>(AHandler));
      const auto subscription =
          state.Session->AddAutomationEventHandler(static_cast<TEventId>(AEvent), SimOf(AElement),
                                                   static_cast<TTreeScope>(AScope), RequestOf(ARequest), forwarder);
      if (!subscription) return FakeFailure;
      std::lock_guard lock(state.Lock);
      state.Registrations.push_back({false, AEvent, SimOf(AElement), AHandler, *subscription});
      return S_OK;
    },
    .RemoveAutomationEventHandler = [](IUIAutomation2* AThis, EVENTID AEvent, IUIAutomationElement* AElement,
                                       IUIAutomationEventHandler* AHandler) -> HRESULT {
      TFakeState& state = AutomationState(AThis);
      if (state.Fails(TFakeCall::RemoveEventHandler) || !AElement) return FakeFailure;
      const TElement element = SimOf(AElement);
      return RemoveRegistrations(
          AThis,
          [&](const TFakeState::TRegistration& ARegistration) {
            return !ARegistration.Focus && ARegistration.Event == AEvent && ARegistration.Handler == AHandler &&
                   state.Session->CompareElements(ARegistration.Element, element).value_or(false);
          },
          true);
    },
    .AddFocusChangedEventHandler = [](IUIAutomation2* AThis, IUIAutomationCacheRequest* ARequest,
                                      IUIAutomationFocusChangedEventHandler* AHandler) -> HRESULT {
      TFakeState& state = AutomationState(AThis);
      if (state.Fails(TFakeCall::AddEventHandler) || !AHandler) return FakeFailure;
      auto forwarder =
          std::make_shared<TForwarder>(reinterpret_cast<TFakeObject*>(AThis)->State, reinterpret_cast<IUnknown*>(AHandler));
      const auto subscription = state.Session->AddFocusChangedEventHandler(RequestOf(ARequest), forwarder);
      if (!subscription) return FakeFailure;
      std::lock_guard lock(state.Lock);
      state.Registrations.push_back({true, 0, nullptr, AHandler, *subscription});
      return S_OK;
    },
    .RemoveFocusChangedEventHandler = [](IUIAutomation2* AThis,
                                         IUIAutomationFocusChangedEventHandler* AHandler) -> HRESULT {
      if (AutomationState(AThis).Fails(TFakeCall::RemoveEventHandler)) return FakeFailure;
      return RemoveRegistrations(
          AThis,
          [&](const TFakeState::TRegistration& ARegistration) {
            return ARegistration.Focus && ARegistration.Handler == AHandler;
          },
          true);
    },
    .RemoveAllEventHandlers = [](IUIAutomation2* AThis) -> HRESULT {
      if (AutomationState(AThis).Fails(TFakeCall::RemoveAllEventHandlers)) return FakeFailure;
      return RemoveRegistrations(AThis, [](const TFakeState::TRegistration&) { return true; }, false);
    },
    .get_ConnectionTimeout = [](IUIAutomation2* AThis, DWORD* AResult) -> HRESULT {
      *AResult = AutomationState(AThis).ConnectionTimeout;
      return S_OK;
    },
    .put_ConnectionTimeout = [](IUIAutomation2* AThis, DWORD ATimeout) -> HRESULT {
      if (AutomationState(AThis).Fails(TFakeCall::SetTimeout)) return FakeFailure;
      std::lock_guard lock(AutomationState(AThis).Lock);
      AutomationState(AThis).ConnectionTimeout = ATimeout;
      return S_OK;
    },
    .get_TransactionTimeout = [](IUIAutomation2* AThis, DWORD* AResult) -> HRESULT {
      *AResult = AutomationState(AThis).TransactionTimeout;
      return S_OK;
    },
    .put_TransactionTimeout = [](IUIAutomation2* AThis, DWORD ATimeout) -> HRESULT {
      if (AutomationState(AThis).Fails(TFakeCall::SetTimeout)) return FakeFailure;
      std::lock_guard lock(AutomationState(AThis).Lock);
      AutomationState(AThis).TransactionTimeout = ATimeout;
      return S_OK;
    },
};

}  // namespace

TFakeUiAutomation::TFakeUiAutomation(std::shared_ptr<TAutomation> ASession) : FState(std::make_shared<TFakeState>()) {
  FState->Session = std::move(ASession);
  TAllocationSpy::Instance();
}

TFakeUiAutomation::~TFakeUiAutomation() = default;

void* TFakeUiAutomation::NewAutomation() { return Make<TFakeAutomation>(&AutomationVtable, FState); }

void* TFakeUiAutomation::NewElement(const TElement& ASimElement) {
  return ASimElement ? NewFakeElement(FState, ASimElement) : nullptr;
}

TElement TFakeUiAutomation::SimElement(void* AElement) {
  return AElement ? SimOf(static_cast<IUIAutomationElement*>(AElement)) : nullptr;
}

void TFakeUiAutomation::Fail(TFakeCall ACall, int ATimes) {
  std::lock_guard lock(FState->Lock);
  FState->Failures[static_cast<size_t>(ACall)] += ATimes;
}

void TFakeUiAutomation::Heal() {
  std::lock_guard lock(FState->Lock);
  FState->Failures.fill(0);
}

uint64_t TFakeUiAutomation::Calls(TFakeCall ACall) const {
  std::lock_guard lock(FState->Lock);
  return FState->Counts[static_cast<size_t>(ACall)];
}

uint32_t TFakeUiAutomation::ConnectionTimeout() const {
  std::lock_guard lock(FState->Lock);
  return FState->ConnectionTimeout;
}

uint32_t TFakeUiAutomation::TransactionTimeout() const {
  std::lock_guard lock(FState->Lock);
  return FState->TransactionTimeout;
}

size_t TFakeUiAutomation::Registrations() const {
  std::lock_guard lock(FState->Lock);
  return FState->Registrations.size();
}

int64_t TFakeUiAutomation::LiveObjects() { return LiveCount.load(); }

int64_t TFakeUiAutomation::LiveAllocations() { return TAllocationSpy::Instance().Live(); }

bool TFakeUiAutomation::CountsAllocations() { return TAllocationSpy::Instance().Counting(); }

}  // namespace kw::metro::test
