#include "metro/win32/UiaAutomation.h"

#include <vector>

#include "metro/win32/ProcessImage.h"
#include "metro/win32/UiaValues.h"
#include "trace/MetroTrace.h"
#include "util/win32/Win32Error.h"

namespace kw::metro {

namespace {

using TScope = TBoundedCalls::TScope;
using TKind = TBoundedCalls::TKind;

struct TProcessWindows {
  DWORD ProcessId = 0;
  std::vector<HWND> Windows;
};

BOOL CALLBACK CollectProcessWindow(HWND AWindow, LPARAM AParam) {
  auto* search = reinterpret_cast<TProcessWindows*>(AParam);
  DWORD processId = 0;
  ::GetWindowThreadProcessId(AWindow, &processId);
  if (processId == search->ProcessId) search->Windows.push_back(AWindow);
  return TRUE;
}

// Whether every top-level window of the process answers a message again, each within a short
// bound; a system that sees a thread hung says so at once. A process without windows has no
// thread to wait for and counts as one that answers.
bool ProcessAnswers(const TApplication& AApplication, TPlatformCalls& ACalls) {
  TProcessWindows search;
  search.ProcessId = static_cast<DWORD>(AApplication.Probe);
  ::EnumWindows(CollectProcessWindow, reinterpret_cast<LPARAM>(&search));
  for (HWND window : search.Windows) {
    DWORD_PTR answer = 0;
    ++ACalls;
    if (!::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, TUiaAutomation::ProbeTimeoutMs,
                               &answer))
      return false;
  }
  return true;
}

TUiaContextPtr MakeContext(std::shared_ptr<TCallCounter> ACounter, TComPtr<IUIAutomation> AAutomation,
                           TBoundedCalls::TSettings ASettings) {
  auto context = std::make_shared<TUiaContext>();
  SetUpPlatformContext(*context, std::move(ACounter), std::move(ASettings), ProcessAnswers);
  context->Automation = std::move(AAutomation);
  return context;
}

// Makes a handle of each element an event hands over, with the registration's cache.
TUiaElementFactory SenderFactory(const TUiaContextPtr& AContext, const TCacheRequest& ARequest) {
  return [context = AContext, request = ARequest](IUIAutomationElement* ASender) -> TElement {
    return TUiaElement::Wrap(context, TComPtr<IUIAutomationElement>::AddRef(ASender), &request, 0);
  };
}

std::optional<TCacheRequest> Copy(const TCacheRequest* ARequest) {
  if (!ARequest) return std::nullopt;
  return *ARequest;
}

}  // namespace

std::shared_ptr<TUiaAutomation> TUiaAutomation::Create(HRESULT& AResult, TBoundedCalls::TSettings ACalls) {
  TComPtr<IUIAutomation> automation;
  AResult = ::CoCreateInstance(__uuidof(CUIAutomation8), nullptr, CLSCTX_INPROC_SERVER,
                               __uuidof(IUIAutomation), automation.PutVoid());
  if (AResult != S_OK || !automation) {
    AResult = ::CoCreateInstance(__uuidof(CUIAutomation), nullptr, CLSCTX_INPROC_SERVER,
                                 __uuidof(IUIAutomation), automation.PutVoid());
  }
  if (AResult != S_OK || !automation) return nullptr;
  return std::make_shared<TUiaAutomation>(std::move(automation), std::move(ACalls));
}

TUiaAutomation::TUiaAutomation(TComPtr<IUIAutomation> AAutomation, TBoundedCalls::TSettings ACalls)
    : FContext(MakeContext(Counter(), std::move(AAutomation), std::move(ACalls))),
      FDeliveries(std::make_shared<TUiaDeliveries>()) {
  IUIAutomation& automation = *FContext->Automation.Get();
  // The automation object's own settings: no application is asked.
  if (auto automation2 = FContext->Automation.Query<IUIAutomation2>()) {
    const HRESULT connection = automation2->put_ConnectionTimeout(TimeoutMs);
    const HRESULT transaction = automation2->put_TransactionTimeout(TimeoutMs);
    if (connection != S_OK || transaction != S_OK) {
      KW_METRO_TRACE(u"UI Automation time-outs not set: %1, %2", HResultText(connection),
                     HResultText(transaction));
    }
  } else {
    // Before Windows 8 there are none to set: the bounded calls alone cut a call short.
    KW_METRO_TRACE(u"UI Automation time-outs not available");
  }
  if (automation.get_RawViewWalker(FWalker.Put()) != S_OK) FWalker.Reset();
}

TUiaAutomation::~TUiaAutomation() {
  // A session that goes takes its registrations with it: UI Automation would otherwise keep
  // calling handlers that hold this session's automation object.
  bool registered = false;
  {
    std::lock_guard lock(FLock);
    registered = !FRegistrations.empty() || FMayBeRegistered;
  }
  if (registered) DoRemoveAllEventHandlers();
}

TElement TUiaAutomation::Wrap(IUIAutomationElement* AElement) {
  if (!AElement) return nullptr;
  // Its application is known when its cache holds its process.
  static const TCacheRequest processId = {TPropertyId::ProcessId};
  return TUiaElement::Wrap(FContext, TComPtr<IUIAutomationElement>::AddRef(AElement), &processId, 0);
}

TElement TUiaAutomation::DoGetRootElement(const TCacheRequest* ARequest) {
  auto root =
      FContext->Bounded->Call({}, [context = FContext, request = Copy(ARequest)](TScope&) -> TElement {
        IUIAutomation& automation = *context->Automation.Get();
        TComPtr<IUIAutomationElement> found;
        HRESULT result = E_FAIL;
        if (request) {
          const auto platformRequest = MakeCacheRequest(automation, *request);
          if (!platformRequest) return nullptr;
          ++*context->Calls;
          result = automation.GetRootElementBuildCache(platformRequest.Get(), found.Put());
        } else {
          ++*context->Calls;
          result = automation.GetRootElement(found.Put());
        }
        if (result != S_OK || !found) return nullptr;
        return TUiaElement::Wrap(context, std::move(found), request ? &*request : nullptr, 0);
      });
  return root ? std::move(*root) : nullptr;
}

TElement TUiaAutomation::Walk(const TElement& AElement, const TCacheRequest* ARequest, bool AParent) {
  const TUiaElement* element = AsUia(AElement);
  if (!element || !FWalker) return nullptr;
  auto found = FContext->Bounded->Call(
      ProcessApplication(element->ProcessId()),
      [context = FContext, walker = FWalker, from = TComPtr<IUIAutomationElement>::AddRef(element->Element()),
       request = Copy(ARequest), processId = element->ProcessId(), AParent](TScope&) -> TElement {
        TComPtr<IUIAutomationElement> step;
        HRESULT result = E_FAIL;
        ++*context->Calls;
        if (request) {
          const auto platformRequest = MakeCacheRequest(*context->Automation.Get(), *request);
          if (!platformRequest) return nullptr;
          result =
              AParent ? walker->GetParentElementBuildCache(from.Get(), platformRequest.Get(), step.Put())
                      : walker->GetFirstChildElementBuildCache(from.Get(), platformRequest.Get(), step.Put());
        } else {
          result = AParent ? walker->GetParentElement(from.Get(), step.Put())
                           : walker->GetFirstChildElement(from.Get(), step.Put());
        }
        if (result != S_OK || !step) return nullptr;
        // A parent may be another process's (the desktop's); a child is taken to be the same's.
        return TUiaElement::Wrap(context, std::move(step), request ? &*request : nullptr,
                                 AParent ? 0 : processId);
      });
  return found ? std::move(*found) : nullptr;
}

TElement TUiaAutomation::DoGetParentElement(const TElement& AElement, const TCacheRequest* ARequest) {
  return Walk(AElement, ARequest, true);
}

TElement TUiaAutomation::DoGetFirstChildElement(const TElement& AElement, const TCacheRequest* ARequest) {
  return Walk(AElement, ARequest, false);
}

std::optional<bool> TUiaAutomation::DoCompareElements(const TElement& A, const TElement& B) {
  const TUiaElement* a = AsUia(A);
  const TUiaElement* b = AsUia(B);
  if (!a || !b) return std::nullopt;
  auto same = FContext->Bounded->Call(
      ProcessApplication(a->ProcessId()),
      [context = FContext, first = TComPtr<IUIAutomationElement>::AddRef(a->Element()),
       second = TComPtr<IUIAutomationElement>::AddRef(b->Element())](TScope&) -> std::optional<bool> {
        BOOL result = FALSE;
        ++*context->Calls;
        if (context->Automation->CompareElements(first.Get(), second.Get(), &result) != S_OK)
          return std::nullopt;
        return result != FALSE;
      });
  return same ? *same : std::nullopt;
}

void TUiaAutomation::MayBeRegistered() {
  std::lock_guard lock(FLock);
  FMayBeRegistered = true;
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
  const TUiaElement* element = AsUia(AElement);
  if (!element || !AHandler) return std::nullopt;
  auto handler =
      TUiaAutomationEventHandler::Create(std::move(AHandler), SenderFactory(FContext, ARequest), FDeliveries);
  if (!handler) return std::nullopt;
  TRegistration registration;
  registration.Event = static_cast<EVENTID>(AEventId);
  registration.Element = TComPtr<IUIAutomationElement>::AddRef(element->Element());
  registration.Handler = TComPtr<IUnknown>::AddRef(static_cast<IUIAutomationEventHandler*>(handler.Get()));
  registration.ProcessId = element->ProcessId();
  const bool added = FContext->Bounded
                         ->Call(ProcessApplication(element->ProcessId()),
                                [context = FContext, handler, registered = registration.Element,
                                 event = registration.Event, request = ARequest, AScope](TScope&) {
                                  const auto platformRequest =
                                      MakeCacheRequest(*context->Automation.Get(), request);
                                  if (!platformRequest) return false;
                                  ++*context->Calls;
                                  return context->Automation->AddAutomationEventHandler(
                                             event, registered.Get(), static_cast<TreeScope>(AScope),
                                             platformRequest.Get(), handler.Get()) == S_OK;
                                })
                         .value_or(false);
  if (!added) {
    MayBeRegistered();
    return std::nullopt;
  }
  return Remember(std::move(registration));
}

std::optional<TEventSubscription> TUiaAutomation::DoAddFocusChangedEventHandler(
    const TCacheRequest& ARequest, std::shared_ptr<IFocusChangedEventHandler> AHandler) {
  if (!AHandler) return std::nullopt;
  auto handler = TUiaFocusChangedEventHandler::Create(std::move(AHandler), SenderFactory(FContext, ARequest),
                                                      FDeliveries);
  if (!handler) return std::nullopt;
  const bool added = FContext->Bounded
                         ->Call({},
                                [context = FContext, handler, request = ARequest](TScope&) {
                                  const auto platformRequest =
                                      MakeCacheRequest(*context->Automation.Get(), request);
                                  if (!platformRequest) return false;
                                  ++*context->Calls;
                                  return context->Automation->AddFocusChangedEventHandler(
                                             platformRequest.Get(), handler.Get()) == S_OK;
                                })
                         .value_or(false);
  if (!added) {
    MayBeRegistered();
    return std::nullopt;
  }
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
    registration = found->second;
    FRegistrations.erase(found);
  }
  // Outside the lock: removing waits for deliveries under way, whose handlers may register.
  const bool removed =
      FContext->Bounded
          ->Call(
              ProcessApplication(registration.ProcessId),
              [context = FContext, registration](TScope&) {
                HRESULT result = E_FAIL;
                ++*context->Calls;
                if (registration.Focus) {
                  const auto handler = registration.Handler.Query<IUIAutomationFocusChangedEventHandler>();
                  if (handler) result = context->Automation->RemoveFocusChangedEventHandler(handler.Get());
                } else {
                  const auto handler = registration.Handler.Query<IUIAutomationEventHandler>();
                  if (handler)
                    result = context->Automation->RemoveAutomationEventHandler(
                        registration.Event, registration.Element.Get(), handler.Get());
                }
                return result == S_OK;
              },
              TKind::Cleanup)
          .value_or(false);
  if (removed) return true;
  // Still registered with the platform: kept, so that removing all removes it.
  std::lock_guard lock(FLock);
  FRegistrations.emplace(ASubscription.Id, std::move(registration));
  return false;
}

bool TUiaAutomation::DoRemoveAllEventHandlers() {
  const bool removed = FContext->Bounded
                           ->Call(
                               {},
                               [context = FContext](TScope&) {
                                 ++*context->Calls;
                                 return context->Automation->RemoveAllEventHandlers() == S_OK;
                               },
                               TKind::Cleanup)
                           .value_or(false);
  if (!removed) return false;
  std::map<uint64_t, TRegistration> released;
  std::lock_guard lock(FLock);
  released.swap(FRegistrations);
  FMayBeRegistered = false;
  return true;
}

bool TUiaAutomation::DoStopEventDelivery(uint32_t ATimeoutMs) { return FDeliveries->Stop(ATimeoutMs); }

TProcessImage TUiaAutomation::DoOpenProcessImage(uint32_t AProcessId) {
  // The system answers, not the application; bounded all the same, and never skipped.
  return FContext->Bounded->Call({}, [AProcessId](TScope&) { return QueryProcessImage(AProcessId); })
      .value_or(TProcessImage{});
}

}  // namespace kw::metro
