#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "metro/Automation.h"
#include "metro/ElementReader.h"
#include "metro/MetroAnalyzator.h"
#include "util/LockableObjects.h"
#include "util/MethodEvent.h"
#include "util/Types.h"

namespace kw::metro {

// Unscoped, as the values carry the type's prefix.
enum TMetroAuthFormState : uint8_t { fsSubscribing = 0, fsRefreshing = 1, fsDeleting = 2 };

// A set of states, one bit each (1, 2, 4).
class TMetroAuthFormStates {
 public:
  constexpr TMetroAuthFormStates() = default;
  constexpr TMetroAuthFormStates(std::initializer_list<TMetroAuthFormState> AStates) {
    for (TMetroAuthFormState state : AStates) Include(state);
  }
  constexpr bool Contains(TMetroAuthFormState AState) const { return (FBits & Bit(AState)) != 0; }
  constexpr void Include(TMetroAuthFormState AState) { FBits = static_cast<uint8_t>(FBits | Bit(AState)); }
  constexpr void Exclude(TMetroAuthFormState AState) { FBits = static_cast<uint8_t>(FBits & ~Bit(AState)); }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr uint8_t Bits() const { return FBits; }
  friend constexpr bool operator==(TMetroAuthFormStates, TMetroAuthFormStates) = default;

 private:
  static constexpr uint8_t Bit(TMetroAuthFormState AState) { return static_cast<uint8_t>(1u << AState); }
  uint8_t FBits = 0;
};

class IMetroAuthForm;
using TMetroSubmitInvokedEvent = TMethodEvent<const std::shared_ptr<IMetroAuthForm>&>;

// Without leading and trailing blanks and control characters, as a form keeps its Name and Link.
std::u16string TrimFormText(std::u16string_view AText);

// A detected login form, as the hub and the fill commands use it. Any thread may call it.
class IMetroAuthForm {
 public:
  virtual ~IMetroAuthForm() = default;

  virtual bool Init(std::u16string_view AName, std::u16string_view ALink, const TElement& AFormElement,
                    const TElement& ALoginElement, const TElement& APasswordElement) = 0;
  // True when both boxes took their text; a read-only login box is left as it shows, and
  // counts as having taken it.
  virtual bool SetValues(std::u16string_view ALogin, std::u16string_view APassword) = 0;
  virtual bool Submit(bool AValue) = 0;
  virtual std::u16string GetID() = 0;
  virtual std::u16string GetLink() = 0;
  virtual std::u16string GetName() = 0;
  virtual std::u16string GetLoginValue() = 0;
  // The caller wipes the text when done with it.
  virtual std::u16string GetPasswordValue() = 0;
  virtual TMetroAuthFormStates GetState() = 0;
  virtual TElement GetFormElement() = 0;
  virtual TElement GetPasswordElement() = 0;
  virtual TElement GetLoginElement() = 0;
  // Where the analysis found the boxes; empty until set after an Init, which empties it.
  virtual TFormScope GetScope() = 0;
  virtual void SetScope(const TFormScope& AScope) = 0;
  virtual TRect GetPasswordControlRect() = 0;
  virtual bool Subscribe(const TCacheRequest& ACacheRequest) = 0;
  virtual bool Unsubscribe() = 0;
  virtual void SetChooseLoginIfPasswordControlSelected(bool AValue) = 0;
  virtual bool GetChooseLoginIfPasswordControlSelected() = 0;
  virtual void MarkDeleting() = 0;
  virtual void MarkRefreshing() = 0;
};

// A login form of an application or page: its root element, its two boxes, its Name, Link
// and identifier, and its subscriptions to the invoke, text-changed and window-closed events
// that tell the hub what the user does there.
//
// Its state, flags and elements are kept under its own lock, which is never held while the
// platform is called: the platform's event threads take it, and a platform may wait for them
// when a subscription is added or removed. Subscribe and Unsubscribe are serialised among
// themselves by a second lock.
class TMetroAuthForm final : public IMetroAuthForm,
                             public IAutomationEventHandler,
                             public std::enable_shared_from_this<TMetroAuthForm>,
                             private TInvisibleLockableObject {
 public:
  static std::shared_ptr<TMetroAuthForm> Create(std::shared_ptr<TAutomation> AUIAutomation,
                                                TElement AFormElement);

  // AHandlerOwner, when given, keeps the handler's object alive for as long as the form may
  // call it: a delivery under way can outlive whoever set the handler.
  void SetOnSubmitInvoked(TMetroSubmitInvokedEvent AHandler, std::shared_ptr<void> AHandlerOwner = nullptr);

  bool Init(std::u16string_view AName, std::u16string_view ALink, const TElement& AFormElement,
            const TElement& ALoginElement, const TElement& APasswordElement) override;
  bool SetValues(std::u16string_view ALogin, std::u16string_view APassword) override;
  bool Submit(bool AValue) override;
  std::u16string GetID() override;
  std::u16string GetLink() override;
  std::u16string GetName() override;
  std::u16string GetLoginValue() override;
  std::u16string GetPasswordValue() override;
  TMetroAuthFormStates GetState() override;
  TElement GetFormElement() override;
  TElement GetPasswordElement() override;
  TElement GetLoginElement() override;
  TFormScope GetScope() override;
  void SetScope(const TFormScope& AScope) override;
  TRect GetPasswordControlRect() override;
  bool Subscribe(const TCacheRequest& ACacheRequest) override;
  bool Unsubscribe() override;
  void SetChooseLoginIfPasswordControlSelected(bool AValue) override;
  bool GetChooseLoginIfPasswordControlSelected() override;
  void MarkDeleting() override;
  void MarkRefreshing() override;

  void HandleAutomationEvent(const TElement& ASender, TEventId AEventId) noexcept override;

  // The subscriptions the form holds now, in the order they were made.
  std::vector<TEventSubscription> Subscriptions();
  bool PasswordModified();
  bool LoginModified();

 private:
  struct TCreateKey {};

 public:
  // Made by Create alone: a form always lives in a shared_ptr, as it hands itself to the
  // platform as a handler.
  TMetroAuthForm(TCreateKey, std::shared_ptr<TAutomation> AUIAutomation, TElement AFormElement);

 private:
  struct TElements {
    TElement Form;
    TElement Login;
    TElement Password;
  };
  TElements Elements();
  // The text typed into ABox; every copy made on the way is wiped.
  std::u16string TypedValue(const TElement& ABox);
  // Whether the login box holds something, a box whose value cannot be read included.
  bool LoginBoxHoldsValue();
  // Removes every subscription of ASubscriptions; true when each removal succeeded.
  bool RemoveSubscriptions(const std::vector<TEventSubscription>& ASubscriptions);
  void HandleInvoked(TElementReader& AReader, const TElement& ASender);
  void HandleTextChanged(TElementReader& AReader, const TElement& ASender);
  void HandleWindowClosed(TElementReader& AReader, const TElement& ASender);

  // Under the form's lock, but for FUIAutomation (set once) and FSubscribing.
  std::u16string FID;
  TElement FPasswordElement;
  TElement FLoginElement;
  std::u16string FLink;
  const std::shared_ptr<TAutomation> FUIAutomation;
  TElement FFormElement;
  TFormScope FScope;
  TMetroAuthFormStates FState;
  TMetroSubmitInvokedEvent FOnSubmitInvoked;
  std::shared_ptr<void> FOnSubmitInvokedOwner;
  // Would let a form be submitted automatically once; Submit has no action to take yet.
  [[maybe_unused]] bool FSubmited = false;
  std::u16string FName;
  bool FChooseLoginIfPasswordControlSelected = true;
  bool FPasswordModified = false;
  bool FLoginModified = false;
  // The identifier made when the form element had no runtime identifier, kept for life.
  std::u16string FFallbackID;
  // Unsubscribed: the form has left the list, and events still under way are ignored.
  bool FDropped = false;
  std::vector<TEventSubscription> FSubscriptions;
  // What the subscriptions cache with each event's sender.
  TCacheRequest FEventRequest;
  std::mutex FSubscribing;
};

}  // namespace kw::metro
