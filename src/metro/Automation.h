#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "metro/AutomationIds.h"
#include "metro/CacheRequest.h"
#include "metro/CallCounter.h"
#include "metro/Condition.h"
#include "metro/PropertyValue.h"

// The agent's view of the desktop: the platform's accessibility operations as a portable
// seam. A backend (the scripted desktop, UI Automation over COM, MSAA with WinEvents)
// implements the private Do* operations; the public ones count every call that would cross
// to another process, so that the cost of a detection can be stated in calls.
//
// Results: a call that does not succeed yields nothing (an empty optional, a null element).
// Elements are reference-counted handles that any thread may hold and use; an element whose
// UI has gone stays a valid handle whose calls yield nothing.
namespace kw::metro {

class TAutomationElement;
class TAutomationPattern;
using TElement = std::shared_ptr<TAutomationElement>;
// In the platform's order (document order for searches). An entry may be null: an element
// the platform found but could not hand out.
using TElementArray = std::vector<TElement>;

// The handler of a subscribed automation event. The platform calls it on threads of its own,
// concurrently with everything else; nothing may pass back into the platform.
class IAutomationEventHandler {
 public:
  virtual void HandleAutomationEvent(const TElement& ASender, TEventId AEventId) noexcept = 0;

 protected:
  ~IAutomationEventHandler() = default;
};

class IFocusChangedEventHandler {
 public:
  virtual void HandleFocusChangedEvent(const TElement& ASender) noexcept = 0;

 protected:
  ~IFocusChangedEventHandler() = default;
};

// Names one registration, so that exactly that one can be removed again.
struct TEventSubscription {
  uint64_t Id = 0;
  friend bool operator==(const TEventSubscription&, const TEventSubscription&) = default;
};

// What the system says about a process: the handle it was opened with (0 when it could not be
// opened), the full path of its image, and the process that started it, known also when the
// process itself cannot be opened (0 when there is none or it has ended since).
struct TProcessImage {
  uint64_t Handle = 0;
  std::u16string Path;
  uint32_t ParentProcessId = 0;
};

class TAutomationElement {
 public:
  virtual ~TAutomationElement() = default;
  TAutomationElement(const TAutomationElement&) = delete;
  TAutomationElement& operator=(const TAutomationElement&) = delete;

  std::optional<TPropertyValue> GetCurrentPropertyValue(TPropertyId AId) {
    FCounter->Count(TAutomationCall::GetPropertyValue);
    return DoGetCurrentPropertyValue(AId);
  }
  // What the call that handed out this element cached; nothing for a property it did not
  // cache or the element does not have. Costs no call of the seam (the accessibility
  // backend reads an event's sender when its cache is first looked at, so that the thread
  // that delivered the event asks no application).
  std::optional<TPropertyValue> GetCachedPropertyValue(TPropertyId AId) const {
    return DoGetCachedPropertyValue(AId);
  }
  // The parent the call that handed out this element brought along (a request with
  // ancestors): nothing when it brought none; a null element for the root, which has no
  // parent. Costs no call.
  std::optional<TElement> GetCachedParent() const { return DoGetCachedParent(); }
  // Nothing when the call failed; an empty array when nothing matched.
  std::optional<TElementArray> FindAll(TTreeScope AScope, const TCondition& ACondition) {
    FCounter->Count(TAutomationCall::FindAll);
    return DoFindAll(AScope, ACondition, nullptr);
  }
  std::optional<TElementArray> FindAllBuildCache(TTreeScope AScope, const TCondition& ACondition,
                                                 const TCacheRequest& ARequest) {
    FCounter->Count(TAutomationCall::FindAll);
    return DoFindAll(AScope, ACondition, &ARequest);
  }
  // Null when the element does not have the pattern or the call failed.
  std::shared_ptr<TAutomationPattern> GetCurrentPattern(TPatternId AId) {
    FCounter->Count(TAutomationCall::GetPattern);
    return DoGetCurrentPattern(AId);
  }
  // A new handle of the same element with ARequest's properties cached.
  TElement BuildUpdatedCache(const TCacheRequest& ARequest) {
    FCounter->Count(TAutomationCall::BuildUpdatedCache);
    return DoBuildUpdatedCache(ARequest);
  }

 protected:
  explicit TAutomationElement(std::shared_ptr<TCallCounter> ACounter) : FCounter(std::move(ACounter)) {}
  const std::shared_ptr<TCallCounter>& Counter() const { return FCounter; }

 private:
  virtual std::optional<TPropertyValue> DoGetCurrentPropertyValue(TPropertyId AId) = 0;
  virtual std::optional<TPropertyValue> DoGetCachedPropertyValue(TPropertyId AId) const = 0;
  // A backend that brings no ancestors keeps this.
  virtual std::optional<TElement> DoGetCachedParent() const { return std::nullopt; }
  // ARequest is null for a search that caches nothing.
  virtual std::optional<TElementArray> DoFindAll(TTreeScope AScope, const TCondition& ACondition,
                                                 const TCacheRequest* ARequest) = 0;
  virtual std::shared_ptr<TAutomationPattern> DoGetCurrentPattern(TPatternId AId) = 0;
  virtual TElement DoBuildUpdatedCache(const TCacheRequest& ARequest) = 0;

  std::shared_ptr<TCallCounter> FCounter;
};

// One pattern of one element, as GetCurrentPattern hands it out. Its values are read by the
// property identifiers that name them (ValueValue, WindowIsTopmost, LegacyIAccessibleValue).
class TAutomationPattern {
 public:
  virtual ~TAutomationPattern() = default;
  TAutomationPattern(const TAutomationPattern&) = delete;
  TAutomationPattern& operator=(const TAutomationPattern&) = delete;

  TPatternId Id() const { return FId; }
  std::optional<TPropertyValue> GetCurrentPropertyValue(TPropertyId AId) {
    FCounter->Count(TAutomationCall::GetPatternPropertyValue);
    return DoGetCurrentPropertyValue(AId);
  }
  // The Value pattern's SetValue; false when the element refused the text or the call
  // failed. A backend that copies AText for the platform wipes the copy afterwards.
  bool SetValue(std::u16string_view AText) {
    FCounter->Count(TAutomationCall::SetValue);
    return DoSetValue(AText);
  }

 protected:
  TAutomationPattern(std::shared_ptr<TCallCounter> ACounter, TPatternId AId)
      : FCounter(std::move(ACounter)), FId(AId) {}

 private:
  virtual std::optional<TPropertyValue> DoGetCurrentPropertyValue(TPropertyId AId) = 0;
  virtual bool DoSetValue(std::u16string_view AText) = 0;

  std::shared_ptr<TCallCounter> FCounter;
  TPatternId FId;
};

// The session object: the tree walker's steps (the raw view), comparisons, event
// subscriptions and the process query that names an application's executable.
class TAutomation {
 public:
  virtual ~TAutomation() = default;
  TAutomation(const TAutomation&) = delete;
  TAutomation& operator=(const TAutomation&) = delete;

  TCallCounter& Calls() { return *FCounter; }
  // The calls made so far that reached another process, as the backend counts them where
  // they cross (MSAA calls, window messages and AccessibleObjectFromWindow; the calls into UI
  // Automation's objects that may ask an application); the scripted desktop counts each call
  // of the seam. Costs no call.
  uint64_t PlatformCalls() const { return DoPlatformCalls(); }

  TElement GetRootElement() {
    Counted(TAutomationCall::GetRootElement);
    return DoGetRootElement(nullptr);
  }
  TElement GetRootElementBuildCache(const TCacheRequest& ARequest) {
    Counted(TAutomationCall::GetRootElement);
    return DoGetRootElement(&ARequest);
  }
  // Null for the root, and when the call failed.
  TElement GetParentElement(const TElement& AElement) {
    Counted(TAutomationCall::GetParentElement);
    return DoGetParentElement(AElement, nullptr);
  }
  TElement GetParentElementBuildCache(const TElement& AElement, const TCacheRequest& ARequest) {
    Counted(TAutomationCall::GetParentElement);
    return DoGetParentElement(AElement, &ARequest);
  }
  TElement GetFirstChildElement(const TElement& AElement) {
    Counted(TAutomationCall::GetFirstChildElement);
    return DoGetFirstChildElement(AElement, nullptr);
  }
  TElement GetFirstChildElementBuildCache(const TElement& AElement, const TCacheRequest& ARequest) {
    Counted(TAutomationCall::GetFirstChildElement);
    return DoGetFirstChildElement(AElement, &ARequest);
  }
  std::optional<bool> CompareElements(const TElement& A, const TElement& B) {
    Counted(TAutomationCall::CompareElements);
    return DoCompareElements(A, B);
  }

  // The handler is kept alive while it is registered; it may still be called by a delivery
  // that was under way when its registration was removed.
  std::optional<TEventSubscription> AddAutomationEventHandler(
      TEventId AEventId, const TElement& AElement, TTreeScope AScope, const TCacheRequest& ARequest,
      std::shared_ptr<IAutomationEventHandler> AHandler) {
    Counted(TAutomationCall::AddEventHandler);
    return DoAddAutomationEventHandler(AEventId, AElement, AScope, ARequest, std::move(AHandler));
  }
  bool RemoveAutomationEventHandler(const TEventSubscription& ASubscription) {
    Counted(TAutomationCall::RemoveEventHandler);
    return DoRemoveEventHandler(ASubscription);
  }
  std::optional<TEventSubscription> AddFocusChangedEventHandler(
      const TCacheRequest& ARequest, std::shared_ptr<IFocusChangedEventHandler> AHandler) {
    Counted(TAutomationCall::AddEventHandler);
    return DoAddFocusChangedEventHandler(ARequest, std::move(AHandler));
  }
  bool RemoveFocusChangedEventHandler(const TEventSubscription& ASubscription) {
    Counted(TAutomationCall::RemoveEventHandler);
    return DoRemoveEventHandler(ASubscription);
  }
  bool RemoveAllEventHandlers() {
    Counted(TAutomationCall::RemoveAllEventHandlers);
    return DoRemoveAllEventHandlers();
  }
  // Ends the delivery of this session's events: once it returns true, no handler of the
  // session runs or will run again, and the threads that delivered them hold nothing more.
  // False when a delivery still ran after ATimeoutMs: it may still hold a handler, and with
  // it whatever the handler holds (the session itself, through a form), so the session must
  // then not be released. Its own threads alone: costs no call. Not on a delivery thread.
  bool StopEventDelivery(uint32_t ATimeoutMs) { return DoStopEventDelivery(ATimeoutMs); }

  // May raise an Exception when the system reports an error on the way.
  TProcessImage OpenProcessImage(uint32_t AProcessId) {
    Counted(TAutomationCall::OpenProcessImage);
    return DoOpenProcessImage(AProcessId);
  }

 protected:
  TAutomation() : FCounter(std::make_shared<TCallCounter>()) {}
  // Shared with the session's elements and patterns, which may outlive it.
  const std::shared_ptr<TCallCounter>& Counter() const { return FCounter; }

 private:
  void Counted(TAutomationCall ACall) { FCounter->Count(ACall); }

  virtual TElement DoGetRootElement(const TCacheRequest* ARequest) = 0;
  virtual TElement DoGetParentElement(const TElement& AElement, const TCacheRequest* ARequest) = 0;
  virtual TElement DoGetFirstChildElement(const TElement& AElement, const TCacheRequest* ARequest) = 0;
  virtual std::optional<bool> DoCompareElements(const TElement& A, const TElement& B) = 0;
  virtual std::optional<TEventSubscription> DoAddAutomationEventHandler(
      TEventId AEventId, const TElement& AElement, TTreeScope AScope, const TCacheRequest& ARequest,
      std::shared_ptr<IAutomationEventHandler> AHandler) = 0;
  virtual std::optional<TEventSubscription> DoAddFocusChangedEventHandler(
      const TCacheRequest& ARequest, std::shared_ptr<IFocusChangedEventHandler> AHandler) = 0;
  virtual bool DoRemoveEventHandler(const TEventSubscription& ASubscription) = 0;
  virtual bool DoRemoveAllEventHandlers() = 0;
  virtual bool DoStopEventDelivery(uint32_t ATimeoutMs) = 0;
  virtual TProcessImage DoOpenProcessImage(uint32_t AProcessId) = 0;
  virtual uint64_t DoPlatformCalls() const { return FCounter->Total(); }

  std::shared_ptr<TCallCounter> FCounter;
};

}  // namespace kw::metro
