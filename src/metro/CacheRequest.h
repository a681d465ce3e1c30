#pragma once

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "metro/AutomationIds.h"

namespace kw::metro {

// The properties a call hands back with each element it returns, so that reading them later
// costs no call to the other process. Patterns are cached through their properties (whether
// the element has the pattern, and the pattern's values).
//
// A request may also ask for each element's ancestors, up to the desktop's root, each cached
// with the same properties (TAutomationElement::GetCachedParent): the walk to the window then
// costs no call. A backend that cannot bring them leaves them out, and readers walk.
class TCacheRequest {
 public:
  TCacheRequest() = default;
  TCacheRequest(std::initializer_list<TPropertyId> AProperties) : FProperties(AProperties) {}

  const std::vector<TPropertyId>& Properties() const { return FProperties; }
  bool Empty() const { return FProperties.empty() && !FAncestors; }
  bool Contains(TPropertyId AId) const {
    return std::find(FProperties.begin(), FProperties.end(), AId) != FProperties.end();
  }
  TCacheRequest& Add(TPropertyId AId) {
    if (!Contains(AId)) FProperties.push_back(AId);
    return *this;
  }
  bool Ancestors() const { return FAncestors; }
  TCacheRequest& SetAncestors(bool AValue) {
    FAncestors = AValue;
    return *this;
  }

 private:
  std::vector<TPropertyId> FProperties;
  bool FAncestors = false;
};

}  // namespace kw::metro
