#pragma once

#include <windows.h>

#include <uiautomationclient.h>

#include <cstdint>
#include <memory>

#include "metro/Automation.h"
#include "metro/BoundedCalls.h"
#include "metro/win32/PlatformContext.h"
#include "util/win32/ComTypes.h"

// The UI Automation backend's elements and patterns. Every call that may ask an application
// runs on a worker of the session's bounded calls; an element knows its application by the
// process identifier its cache brought along (or, without one, the element it was found
// from), so that an application that let a call time out is left alone until it answers.
namespace kw::metro {

// The session's automation object beside what every platform session shares.
struct TUiaContext : TPlatformContext {
  TComPtr<IUIAutomation> Automation;
};
using TUiaContextPtr = std::shared_ptr<const TUiaContext>;

// The application of a process: asked through its top-level windows. 0: not known.
TApplication ProcessApplication(uint32_t AProcessId);

class TUiaElement final : public TAutomationElement {
 public:
  TUiaElement(TUiaContextPtr AContext, TComPtr<IUIAutomationElement> AElement, uint32_t AProcessId);

  // A handle of an element UI Automation handed over, made where it arrived (a worker, an
  // event's thread): its process identifier is read from its cache when ARequest holds it,
  // else AFromProcessId is taken (the process of the element it was found from).
  static TElement Wrap(const TUiaContextPtr& AContext, TComPtr<IUIAutomationElement> AElement,
                       const TCacheRequest* ARequest, uint32_t AFromProcessId);

  IUIAutomationElement* Element() const { return FElement.Get(); }
  uint32_t ProcessId() const { return FProcessId; }

 private:
  std::optional<TPropertyValue> DoGetCurrentPropertyValue(TPropertyId AId) override;
  std::optional<TPropertyValue> DoGetCachedPropertyValue(TPropertyId AId) const override;
  std::optional<TElementArray> DoFindAll(TTreeScope AScope, const TCondition& ACondition,
                                         const TCacheRequest* ARequest) override;
  std::shared_ptr<TAutomationPattern> DoGetCurrentPattern(TPatternId AId) override;
  TElement DoBuildUpdatedCache(const TCacheRequest& ARequest) override;

  const TUiaContextPtr FContext;
  const TComPtr<IUIAutomationElement> FElement;
  const uint32_t FProcessId;
};

// The platform's element an element of this backend wraps; null for another backend's.
IUIAutomationElement* UiaElement(const TElement& AElement);
const TUiaElement* AsUia(const TElement& AElement);

}  // namespace kw::metro
