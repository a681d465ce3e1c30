#pragma once

#include <windows.h>

#include <uiautomationclient.h>

#include <optional>

#include "metro/CacheRequest.h"
#include "metro/Condition.h"
#include "metro/PropertyValue.h"
#include "util/win32/ComTypes.h"

// What crosses between the seam's values and UI Automation's: property values as VARIANTs
// (rectangles and runtime identifiers as arrays), conditions and cache requests as the
// automation object's objects. Whatever COM hands over is released here, on every path.
namespace kw::metro {

// Nothing for VT_EMPTY, the not-supported value (an IUnknown) and types the seam has not.
// A text is copied and the VARIANT's own copy wiped: it may be a box's value.
std::optional<TPropertyValue> PropertyFromVariant(VARIANT& AValue);
// False for a value UI Automation cannot compare by (rectangles, identifiers).
bool VariantFromProperty(const TPropertyValue& AValue, TVariant& AVariant);

// Null when the automation object refused one of the steps.
TComPtr<IUIAutomationCondition> MakeCondition(IUIAutomation& AAutomation, const TCondition& ACondition);
TComPtr<IUIAutomationCacheRequest> MakeCacheRequest(IUIAutomation& AAutomation,
                                                    const TCacheRequest& ARequest);

}  // namespace kw::metro
