#pragma once

// The fake's objects as its sources share them: written against the C binding of the COM
// interfaces, so every source that includes this defines CINTERFACE first.
#ifndef CINTERFACE
#error "the fake's sources use the C binding of the COM interfaces"
#endif

#include <windows.h>

#include <ole2.h>
#include <oleauto.h>

#include <uiautomationclient.h>

#include <array>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <vector>

#include "metro/win32/FakeUiAutomation.h"

namespace kw::metro::test {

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

// The fake's COM objects alive now.
std::atomic<int64_t>& LiveFakeObjects();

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

// A new object of its kind with one reference, which the caller owns.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
template <class TObject, class... TArgs>
TObject* Make(const void* AVtable, std::shared_ptr<TFakeState> AState, TArgs&&... AArgs) {
  auto* object = new TObject{{AVtable, {1}, std::move(AState), nullptr}, std::forward<TArgs>(AArgs)...};
  object->Header.Destroy = [](TFakeObject* AObject) { delete reinterpret_cast<TObject*>(AObject); };
  ++LiveFakeObjects();
  return object;
}
#pragma GCC diagnostic pop

inline ULONG AddRefObject(void* AThis) { return ++static_cast<TFakeObject*>(AThis)->References; }

inline ULONG ReleaseObject(void* AThis) {
  auto* object = static_cast<TFakeObject*>(AThis);
  const ULONG left = --object->References;
  if (left == 0) {
    object->Destroy(object);
    --LiveFakeObjects();
  }
  return left;
}

inline HRESULT QueryObject(void* AThis, REFIID AId, void** AObject, std::initializer_list<const IID*> AIds) {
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

inline TFakeState& StateOf(void* AThis) { return *static_cast<TFakeObject*>(AThis)->State; }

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

// Each with one reference, which the caller owns.
IUIAutomationElement* NewFakeElement(const std::shared_ptr<TFakeState>& AState, const TElement& ASim);
IUIAutomationTreeWalker* NewFakeWalker(const std::shared_ptr<TFakeState>& AState);
IUIAutomationCacheRequest* NewFakeCacheRequest(const std::shared_ptr<TFakeState>& AState);
IUIAutomationCondition* NewFakeCondition(const std::shared_ptr<TFakeState>& AState, TCondition ACondition);

inline const TElement& SimOf(IUIAutomationElement* AElement) {
  return reinterpret_cast<TFakeElement*>(AElement)->Sim;
}
inline const TCacheRequest& RequestOf(IUIAutomationCacheRequest* ARequest) {
  return reinterpret_cast<TFakeCacheRequest*>(ARequest)->Request;
}
inline const TCondition& ConditionOf(IUIAutomationCondition* ACondition) {
  return reinterpret_cast<TFakeCondition*>(ACondition)->Condition;
}
// A new element for ASim in *AResult, or null for none; S_OK either way.
HRESULT HandOut(const std::shared_ptr<TFakeState>& AState, const TElement& ASim,
                IUIAutomationElement** AResult);
// Nothing for a type a condition cannot compare by.
std::optional<TPropertyValue> FromVariant(const VARIANT& AVariant);

}  // namespace kw::metro::test
