// The fake automation object: the session's calls and the event registrations, which it
// passes to the scripted desktop. Its vtable names the slots it serves, checked by name and
// signature against Wine's IDL-generated declarations; the others stay null.
#define CINTERFACE
#define COBJMACROS
#include "metro/win32/FakeUiaObjects.h"

#include <functional>

#include "metro/win32/FakeUiaAllocations.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace kw::metro::test {

namespace {

// Passes the scripted desktop's events to a registered COM handler on the desktop's
// thread, holding a reference to the handler for as long as it is registered there.
class TForwarder final : public IAutomationEventHandler, public IFocusChangedEventHandler {
 public:
  TForwarder(std::shared_ptr<TFakeState> AState, IUnknown* AHandler)
      : FState(std::move(AState)), FHandler(AHandler) {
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
  *AResult = NewFakeCondition(reinterpret_cast<TFakeObject*>(AThis)->State, std::move(ACondition));
  return S_OK;
}

// Removes the registrations AMatch picks, each from the scripted desktop too.
HRESULT RemoveRegistrations(IUIAutomation2* AThis,
                            const std::function<bool(const TFakeState::TRegistration&)>& AMatch, bool AOne) {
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
  for (const auto& registration : removed)
    state.Session->RemoveAutomationEventHandler(registration.Subscription);
  return AOne && removed.empty() ? E_INVALIDARG : S_OK;
}

IUIAutomation2Vtbl AutomationVtable = {
    .QueryInterface =
        [](IUIAutomation2* AThis, REFIID AId, void** AObject) {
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
      return HandOut(reinterpret_cast<TFakeObject*>(AThis)->State,
                     AutomationState(AThis).Session->GetRootElement(), AResult);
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
      *AResult = NewFakeWalker(reinterpret_cast<TFakeObject*>(AThis)->State);
      return S_OK;
    },
    .CreateCacheRequest = [](IUIAutomation2* AThis, IUIAutomationCacheRequest** AResult) -> HRESULT {
      *AResult = nullptr;
      if (AutomationState(AThis).Fails(TFakeCall::CreateCacheRequest)) return FakeFailure;
      *AResult = NewFakeCacheRequest(reinterpret_cast<TFakeObject*>(AThis)->State);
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
      return NewCondition(AThis, TCondition::Property(static_cast<TPropertyId>(AId), std::move(*value)),
                          AResult);
    },
    .CreateAndCondition = [](IUIAutomation2* AThis, IUIAutomationCondition* A, IUIAutomationCondition* B,
                             IUIAutomationCondition** AResult) -> HRESULT {
      *AResult = nullptr;
      if (AutomationState(AThis).Fails(TFakeCall::CreateCondition) || !A || !B) return FakeFailure;
      return NewCondition(AThis, TCondition::And(ConditionOf(A), ConditionOf(B)), AResult);
    },
    .AddAutomationEventHandler = [](IUIAutomation2* AThis, EVENTID AEvent, IUIAutomationElement* AElement,
                                    TreeScope AScope, IUIAutomationCacheRequest* ARequest,
                                    IUIAutomationEventHandler* AHandler) -> HRESULT {
      TFakeState& state = AutomationState(AThis);
      if (state.Fails(TFakeCall::AddEventHandler) || !AElement || !AHandler) return FakeFailure;
      auto forwarder = std::make_shared<TForwarder>(reinterpret_cast<TFakeObject*>(AThis)->State,
                                                    reinterpret_cast<IUnknown*>(AHandler));
      const auto subscription = state.Session->AddAutomationEventHandler(
          static_cast<TEventId>(AEvent), SimOf(AElement), static_cast<TTreeScope>(AScope),
          RequestOf(ARequest), forwarder);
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
            return !ARegistration.Focus && ARegistration.Event == AEvent &&
                   ARegistration.Handler == AHandler &&
                   state.Session->CompareElements(ARegistration.Element, element).value_or(false);
          },
          true);
    },
    .AddFocusChangedEventHandler = [](IUIAutomation2* AThis, IUIAutomationCacheRequest* ARequest,
                                      IUIAutomationFocusChangedEventHandler* AHandler) -> HRESULT {
      TFakeState& state = AutomationState(AThis);
      if (state.Fails(TFakeCall::AddEventHandler) || !AHandler) return FakeFailure;
      auto forwarder = std::make_shared<TForwarder>(reinterpret_cast<TFakeObject*>(AThis)->State,
                                                    reinterpret_cast<IUnknown*>(AHandler));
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
      return RemoveRegistrations(
          AThis, [](const TFakeState::TRegistration&) { return true; }, false);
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

TFakeUiAutomation::TFakeUiAutomation(std::shared_ptr<TAutomation> ASession)
    : FState(std::make_shared<TFakeState>()) {
  FState->Session = std::move(ASession);
  // The spy is registered before anything is handed out.
  TFakeAllocations::Counting();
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

int64_t TFakeUiAutomation::LiveObjects() { return LiveFakeObjects().load(); }

int64_t TFakeUiAutomation::LiveAllocations() { return TFakeAllocations::Live(); }

bool TFakeUiAutomation::CountsAllocations() { return TFakeAllocations::Counting(); }

}  // namespace kw::metro::test
