#include "metro/MetroAuthForm.h"

#include <atomic>

#include "metro/AutomationHelpers.h"
#include "metro/CachedReader.h"
#include "trace/MetroTrace.h"
#include "util/Clock.h"
#include "util/SecureZero.h"
#include "util/TextFormat.h"

namespace kw::metro {

std::u16string TrimFormText(std::u16string_view AText) {
  size_t first = 0;
  size_t last = AText.size();
  while (first < last && AText[first] <= u' ') ++first;
  while (last > first && AText[last - 1] <= u' ') --last;
  return std::u16string(AText.substr(first, last - first));
}

namespace {

// An identifier for a form whose element has no runtime identifier: the tick count, which
// moves in steps of about 16 ms, and a counter of the process, so that two made within one
// step differ. It never looks like a runtime identifier's text (integers joined by ".").
std::u16string MakeFallbackFormID() {
  static std::atomic<uint32_t> counter{0};
  return IntToStr(TickCount()) + u"-" + IntToStr(counter.fetch_add(1) + 1);
}

}  // namespace

std::shared_ptr<TMetroAuthForm> TMetroAuthForm::Create(std::shared_ptr<TAutomation> AUIAutomation,
                                                       TElement AFormElement) {
  return std::make_shared<TMetroAuthForm>(TCreateKey{}, std::move(AUIAutomation), std::move(AFormElement));
}

TMetroAuthForm::TMetroAuthForm(TCreateKey, std::shared_ptr<TAutomation> AUIAutomation, TElement AFormElement)
    : FUIAutomation(std::move(AUIAutomation)), FFormElement(std::move(AFormElement)) {}

void TMetroAuthForm::SetOnSubmitInvoked(TMetroSubmitInvokedEvent AHandler,
                                        std::shared_ptr<void> AHandlerOwner) {
  TLockGuard guard(*this);
  FOnSubmitInvoked = AHandler;
  FOnSubmitInvokedOwner = std::move(AHandlerOwner);
}

bool TMetroAuthForm::Init(std::u16string_view AName, std::u16string_view ALink, const TElement& AFormElement,
                          const TElement& ALoginElement, const TElement& APasswordElement) {
  std::u16string link = TrimFormText(ALink);
  const bool complete = !link.empty() && AFormElement && ALoginElement && APasswordElement;
  // The identifier is fixed here, read before the lock is taken: it may ask the platform.
  std::u16string id;
  if (complete) {
    TLiveReader reader(*FUIAutomation);
    id = GetRuntimeIdString(reader, AFormElement);
  }
  TLockGuard guard(*this);
  // A form on its way out of the list stays so.
  if (FState.Contains(fsDeleting)) return false;
  FName = TrimFormText(AName);
  FLink = std::move(link);
  FFormElement = AFormElement;
  FLoginElement = ALoginElement;
  FPasswordElement = APasswordElement;
  // Found by an earlier analysis: the new one tells its own.
  FScope = {};
  FPasswordModified = false;
  FLoginModified = false;
  if (!complete) return false;
  if (id.empty()) {
    if (FFallbackID.empty()) FFallbackID = MakeFallbackFormID();
    id = FFallbackID;
  }
  FID = std::move(id);
  FState.Include(fsSubscribing);
  FState.Exclude(fsRefreshing);
  return true;
}

TMetroAuthForm::TElements TMetroAuthForm::Elements() {
  TLockGuard guard(*this);
  return {FFormElement, FLoginElement, FPasswordElement};
}

bool TMetroAuthForm::SetValues(std::u16string_view ALogin, std::u16string_view APassword) {
  const TElements elements = Elements();
  // A read-only login box already shows who signs in (a prompt for the password again): it
  // is left as it is, and the password still goes into its box.
  TLiveReader reader(*FUIAutomation);
  const bool readOnly = ReadBool(reader, elements.Login, TPropertyId::ValueIsReadOnly) == true;
  const bool login = readOnly || SetValue(elements.Login, ALogin);
  const bool password = SetValue(elements.Password, APassword);
  return login && password;
}

bool TMetroAuthForm::Submit(bool) {
  // No control is defined for an automatic submit to invoke: nothing is submitted, so
  // FSubmited, which would let a form be submitted automatically once, stays unset.
  return false;
}

std::u16string TMetroAuthForm::GetID() {
  TLockGuard guard(*this);
  return FID;
}

std::u16string TMetroAuthForm::GetLink() {
  TLockGuard guard(*this);
  return FLink;
}

std::u16string TMetroAuthForm::GetName() {
  TLockGuard guard(*this);
  return FName;
}

std::u16string TMetroAuthForm::GetLoginValue() { return TypedValue(Elements().Login); }

std::u16string TMetroAuthForm::GetPasswordValue() { return TypedValue(Elements().Password); }

std::u16string TMetroAuthForm::TypedValue(const TElement& ABox) {
  TLiveReader reader(*FUIAutomation);
  std::u16string text;
  if (auto value = GetTypedValue(reader, ABox)) {
    text = *value;
    SecureClear(*value);
  }
  return text;
}

TMetroAuthFormStates TMetroAuthForm::GetState() {
  TLockGuard guard(*this);
  return FState;
}

TElement TMetroAuthForm::GetFormElement() {
  TLockGuard guard(*this);
  return FFormElement;
}

TElement TMetroAuthForm::GetPasswordElement() {
  TLockGuard guard(*this);
  return FPasswordElement;
}

TElement TMetroAuthForm::GetLoginElement() {
  TLockGuard guard(*this);
  return FLoginElement;
}

TFormScope TMetroAuthForm::GetScope() {
  TLockGuard guard(*this);
  return FScope;
}

void TMetroAuthForm::SetScope(const TFormScope& AScope) {
  TLockGuard guard(*this);
  FScope = AScope;
}

TRect TMetroAuthForm::GetPasswordControlRect() {
  TLiveReader reader(*FUIAutomation);
  return ReadRect(reader, Elements().Password, TPropertyId::BoundingRectangle).value_or(TRect{});
}

bool TMetroAuthForm::Subscribe(const TCacheRequest& ACacheRequest) {
  std::lock_guard subscribing(FSubscribing);
  // The form's events look at their element alone: its ancestors are not brought along.
  TCacheRequest eventRequest = ACacheRequest;
  eventRequest.SetAncestors(false);
  std::vector<TEventSubscription> earlier;
  TElements elements;
  {
    TLockGuard guard(*this);
    if (FDropped) return false;
    earlier.swap(FSubscriptions);
    elements = {FFormElement, FLoginElement, FPasswordElement};
    FEventRequest = eventRequest;
  }
  // A refreshed form registers anew; its earlier registrations go first, so that no event
  // reaches it twice.
  RemoveSubscriptions(earlier);
  struct TStep {
    TEventId Event;
    const TElement& Element;
    TTreeScope Scope;
  };
  const TStep steps[] = {
      {TEventId::InvokeInvoked, elements.Form, TTreeScope::Descendants},
      {TEventId::WindowWindowClosed, elements.Form, TTreeScope::Element},
      {TEventId::TextTextChanged, elements.Password, TTreeScope::Element},
      {TEventId::TextTextChanged, elements.Login, TTreeScope::Element},
  };
  const auto self = shared_from_this();
  std::vector<TEventSubscription> added;
  for (const TStep& step : steps) {
    std::optional<TEventSubscription> subscription;
    if (step.Element) {
      subscription =
          FUIAutomation->AddAutomationEventHandler(step.Event, step.Element, step.Scope, eventRequest, self);
    }
    if (!subscription) {
      // Half a form's handlers would report half of what happens: none stay, and the next
      // upkeep tries again.
      RemoveSubscriptions(added);
      return false;
    }
    added.push_back(*subscription);
  }
  TLockGuard guard(*this);
  FSubscriptions = std::move(added);
  FState.Exclude(fsSubscribing);
  return true;
}

bool TMetroAuthForm::Unsubscribe() {
  std::lock_guard subscribing(FSubscribing);
  std::vector<TEventSubscription> subscriptions;
  {
    TLockGuard guard(*this);
    FDropped = true;
    subscriptions.swap(FSubscriptions);
  }
  return RemoveSubscriptions(subscriptions);
}

bool TMetroAuthForm::RemoveSubscriptions(const std::vector<TEventSubscription>& ASubscriptions) {
  bool all = true;
  for (const TEventSubscription& subscription : ASubscriptions) {
    all = FUIAutomation->RemoveAutomationEventHandler(subscription) && all;
  }
  return all;
}

std::vector<TEventSubscription> TMetroAuthForm::Subscriptions() {
  TLockGuard guard(*this);
  return FSubscriptions;
}

void TMetroAuthForm::SetChooseLoginIfPasswordControlSelected(bool AValue) {
  TLockGuard guard(*this);
  FChooseLoginIfPasswordControlSelected = AValue;
}

bool TMetroAuthForm::GetChooseLoginIfPasswordControlSelected() {
  TLockGuard guard(*this);
  return FChooseLoginIfPasswordControlSelected;
}

bool TMetroAuthForm::PasswordModified() {
  TLockGuard guard(*this);
  return FPasswordModified;
}

bool TMetroAuthForm::LoginModified() {
  TLockGuard guard(*this);
  return FLoginModified;
}

void TMetroAuthForm::MarkDeleting() {
  TLockGuard guard(*this);
  FState = {fsDeleting};
}

void TMetroAuthForm::MarkRefreshing() {
  TLockGuard guard(*this);
  if (!FState.Contains(fsDeleting)) FState.Include(fsRefreshing);
}

void TMetroAuthForm::HandleAutomationEvent(const TElement& ASender, TEventId AEventId) noexcept {
  try {
    TCacheRequest request;
    {
      TLockGuard guard(*this);
      // A form that has left the list, or is about to, ignores events still under way.
      if (FDropped || FState.Contains(fsDeleting)) return;
      request = FEventRequest;
    }
    // The sender arrives with what the subscription asked to be cached.
    TCachedReader reader(*FUIAutomation);
    reader.Adopt(ASender, request);
    switch (AEventId) {
      case TEventId::InvokeInvoked:
        HandleInvoked(reader, ASender);
        break;
      case TEventId::TextTextChanged:
        HandleTextChanged(reader, ASender);
        break;
      case TEventId::WindowWindowClosed:
        HandleWindowClosed(reader, ASender);
        break;
      case TEventId::AutomationFocusChanged:
        break;
    }
  } catch (...) {
    // Nothing passes back into the platform's thread.
  }
}

bool TMetroAuthForm::LoginBoxHoldsValue() {
  // As the form reads its login box for a submit: a box without a Value pattern holds what
  // cannot be read, which is no empty box. What is reported leaves the placeholder out.
  TLiveReader reader(*FUIAutomation);
  std::optional<std::u16string> value = GetValue(reader, Elements().Login);
  if (!value) return false;
  const bool holds = !value->empty();
  SecureClear(*value);
  return holds;
}

void TMetroAuthForm::HandleInvoked(TElementReader& AReader, const TElement& ASender) {
  if (!LoginBoxHoldsValue()) return;
  KW_METRO_TRACE(u" ---------");
  const int32_t controlType = ReadInt(AReader, ASender, TPropertyId::ControlType).value_or(0);
  KW_METRO_TRACE(u" ---------", controlType);
  if (controlType != TControlTypeId::Button && controlType != TControlTypeId::Hyperlink) return;
  KW_METRO_TRACE(u" -----------------------------------------------------------------");
  KW_METRO_TRACE(u" -----------------------------------------------------------------");
  KW_METRO_TRACE(u" -----------------------------------------------------------------");
  KW_METRO_TRACE(u" ------------------- UIA_Invoke_InvokedEventId --------------");
  LogElementInfo(AReader, ASender, u"");
  KW_METRO_TRACE(u" -----------------------------------------------------------------");
  TMetroSubmitInvokedEvent handler;
  std::shared_ptr<void> handlerOwner;
  {
    TLockGuard guard(*this);
    handler = FOnSubmitInvoked;
    handlerOwner = FOnSubmitInvokedOwner;
  }
  KW_METRO_TRACE(u"Assigned(OnSubmitInvoked): %1", handler ? u"True" : u"False");
  if (handler) handler(shared_from_this());
}

void TMetroAuthForm::HandleTextChanged(TElementReader& AReader, const TElement& ASender) {
  KW_METRO_TRACE(u"TextChanged @@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@");
  const TElements elements = Elements();
  const bool password = SameElements(AReader, ASender, elements.Password);
  const bool login = SameElements(AReader, ASender, elements.Login);
  bool passwordModified = false;
  bool loginModified = false;
  {
    TLockGuard guard(*this);
    if (password) FPasswordModified = true;
    if (login) FLoginModified = true;
    passwordModified = FPasswordModified;
    loginModified = FLoginModified;
  }
  KW_METRO_TRACE(u"Pass: %1, Login %2", passwordModified, loginModified);
  KW_METRO_TRACE(u" @@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@");
}

void TMetroAuthForm::HandleWindowClosed(TElementReader& AReader, const TElement& ASender) {
  KW_METRO_TRACE(u" ------------------- UIA_Window_WindowClosedEventId --------------");
  LogElementInfo(AReader, ASender, u"");
  KW_METRO_TRACE(u" -----------------------------------------------------------------");
  TLockGuard guard(*this);
  if (!FState.Contains(fsDeleting)) FState.Include(fsRefreshing);
}

}  // namespace kw::metro
