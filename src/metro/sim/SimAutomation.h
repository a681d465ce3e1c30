#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "metro/Automation.h"
#include "metro/sim/SimState.h"

// The scripted desktop's implementation of the seam.
namespace kw::metro {

class TSimElement final : public TAutomationElement {
 public:
  using TCache = std::vector<std::pair<TPropertyId, std::optional<TPropertyValue>>>;

  TSimElement(std::shared_ptr<TCallCounter> ACounter, std::shared_ptr<TSimState> AState, uint64_t ANode,
              TCache ACache, std::optional<TElement> AParent)
      : TAutomationElement(std::move(ACounter)),
        FState(std::move(AState)),
        FNode(ANode),
        FCache(std::move(ACache)),
        FParent(std::move(AParent)) {}

  uint64_t Node() const { return FNode; }
  const std::shared_ptr<TSimState>& State() const { return FState; }

 private:
  std::optional<TPropertyValue> DoGetCurrentPropertyValue(TPropertyId AId) override;
  std::optional<TPropertyValue> DoGetCachedPropertyValue(TPropertyId AId) const override;
  std::optional<TElement> DoGetCachedParent() const override { return FParent; }
  std::optional<TElementArray> DoFindAll(TTreeScope AScope, const TCondition& ACondition,
                                         const TCacheRequest* ARequest) override;
  std::shared_ptr<TAutomationPattern> DoGetCurrentPattern(TPatternId AId) override;
  TElement DoBuildUpdatedCache(const TCacheRequest& ARequest) override;

  std::shared_ptr<TSimState> FState;
  uint64_t FNode;
  TCache FCache;
  std::optional<TElement> FParent;
};

class TSimPattern final : public TAutomationPattern {
 public:
  TSimPattern(std::shared_ptr<TCallCounter> ACounter, std::shared_ptr<TSimState> AState, uint64_t ANode,
              TPatternId AId)
      : TAutomationPattern(std::move(ACounter), AId), FState(std::move(AState)), FNode(ANode) {}

 private:
  std::optional<TPropertyValue> DoGetCurrentPropertyValue(TPropertyId AId) override;
  bool DoSetValue(std::u16string_view AText) override;

  std::shared_ptr<TSimState> FState;
  uint64_t FNode;
};

// A session with event threads of its own, which its end stops and joins.
class TSimAutomation final : public TAutomation {
 public:
  TSimAutomation(std::shared_ptr<TSimState> AState, uint64_t ASession,
                 std::shared_ptr<TSimEventQueue> AEvents)
      : FState(std::move(AState)), FSession(ASession), FEvents(std::move(AEvents)) {}
  ~TSimAutomation() override;

  const std::shared_ptr<TCallCounter>& SessionCounter() const { return Counter(); }

 private:
  TElement DoGetRootElement(const TCacheRequest* ARequest) override;
  TElement DoGetParentElement(const TElement& AElement, const TCacheRequest* ARequest) override;
  TElement DoGetFirstChildElement(const TElement& AElement, const TCacheRequest* ARequest) override;
  std::optional<bool> DoCompareElements(const TElement& A, const TElement& B) override;
  std::optional<TEventSubscription> DoAddAutomationEventHandler(
      TEventId AEventId, const TElement& AElement, TTreeScope AScope, const TCacheRequest& ARequest,
      std::shared_ptr<IAutomationEventHandler> AHandler) override;
  std::optional<TEventSubscription> DoAddFocusChangedEventHandler(
      const TCacheRequest& ARequest, std::shared_ptr<IFocusChangedEventHandler> AHandler) override;
  bool DoRemoveEventHandler(const TEventSubscription& ASubscription) override;
  bool DoRemoveAllEventHandlers() override;
  bool DoStopEventDelivery(uint32_t ATimeoutMs) override;
  TProcessImage DoOpenProcessImage(uint32_t AProcessId) override;

  // The node of an element of this desktop; 0 for another backend's element.
  uint64_t NodeOf(const TElement& AElement) const;
  // Under the state's lock.
  TEventSubscription Register(TSimState::TSubscription ASubscription, const TCacheRequest& ARequest);

  std::shared_ptr<TSimState> FState;
  uint64_t FSession;
  std::shared_ptr<TSimEventQueue> FEvents;
};

}  // namespace kw::metro
