#include "metro/win32/UiaValues.h"

#include <vector>

#include "util/ScopeExit.h"

namespace kw::metro {

namespace {

// The elements of a one-dimensional array of T (VT_R8: double, VT_I4: LONG).
template <class T>
std::optional<std::vector<T>> ArrayElements(SAFEARRAY* AArray) {
  if (!AArray || ::SafeArrayGetDim(AArray) != 1) return std::nullopt;
  LONG lower = 0, upper = -1;
  if (::SafeArrayGetLBound(AArray, 1, &lower) != S_OK || ::SafeArrayGetUBound(AArray, 1, &upper) != S_OK)
    return std::nullopt;
  void* data = nullptr;
  if (::SafeArrayAccessData(AArray, &data) != S_OK) return std::nullopt;
  const auto unaccess = ScopeExit([&]() noexcept { ::SafeArrayUnaccessData(AArray); });
  const T* values = static_cast<const T*>(data);
  return std::vector<T>(values, values + (upper - lower + 1));
}

}  // namespace

std::optional<TPropertyValue> PropertyFromVariant(VARIANT& AValue) {
  switch (AValue.vt) {
    case VT_BOOL:
      return AValue.boolVal != VARIANT_FALSE;
    case VT_I4:
      return static_cast<int32_t>(AValue.lVal);
    case VT_BSTR: {
      std::u16string text;
      if (AValue.bstrVal) {
        const UINT length = ::SysStringLen(AValue.bstrVal);
        text.assign(reinterpret_cast<const char16_t*>(AValue.bstrVal), length);
        SecureZero(AValue.bstrVal, length * sizeof(OLECHAR));
      }
      return text;
    }
    case VT_ARRAY | VT_R8: {
      // A rectangle as UI Automation gives it: left, top, width, height.
      const auto values = ArrayElements<double>(AValue.parray);
      if (!values || values->size() != 4) return std::nullopt;
      const auto& v = *values;
      if (auto rect = RectFromExtent(v[0], v[1], v[2], v[3])) return *rect;
      return std::nullopt;
    }
    case VT_ARRAY | VT_I4: {
      auto values = ArrayElements<LONG>(AValue.parray);
      if (!values) return std::nullopt;
      return std::vector<int32_t>(values->begin(), values->end());
    }
    default:
      return std::nullopt;
  }
}

bool VariantFromProperty(const TPropertyValue& AValue, TVariant& AVariant) {
  VARIANT* variant = AVariant.Put();
  if (const bool* flag = std::get_if<bool>(&AValue)) {
    variant->vt = VT_BOOL;
    variant->boolVal = *flag ? VARIANT_TRUE : VARIANT_FALSE;
    return true;
  }
  if (const int32_t* number = std::get_if<int32_t>(&AValue)) {
    variant->vt = VT_I4;
    variant->lVal = *number;
    return true;
  }
  if (const std::u16string* text = std::get_if<std::u16string>(&AValue)) {
    BSTR copy =
        ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text->data()), static_cast<UINT>(text->size()));
    if (!copy) return false;
    variant->vt = VT_BSTR;
    variant->bstrVal = copy;
    return true;
  }
  return false;
}

TComPtr<IUIAutomationCondition> MakeCondition(IUIAutomation& AAutomation, const TCondition& ACondition) {
  TComPtr<IUIAutomationCondition> condition;
  switch (ACondition.Kind()) {
    case TCondition::TKind::True:
      if (AAutomation.CreateTrueCondition(condition.Put()) != S_OK) condition.Reset();
      break;
    case TCondition::TKind::Property: {
      TVariant value;
      if (!VariantFromProperty(ACondition.Value(), value)) break;
      if (AAutomation.CreatePropertyCondition(static_cast<PROPERTYID>(ACondition.PropertyId()), value.Get(),
                                              condition.Put()) != S_OK) {
        condition.Reset();
      }
      break;
    }
    case TCondition::TKind::And: {
      const auto& operands = ACondition.Operands();
      if (operands.size() != 2) break;
      const auto left = MakeCondition(AAutomation, operands[0]);
      const auto right = MakeCondition(AAutomation, operands[1]);
      if (!left || !right) break;
      if (AAutomation.CreateAndCondition(left.Get(), right.Get(), condition.Put()) != S_OK) condition.Reset();
      break;
    }
  }
  return condition;
}

TComPtr<IUIAutomationCacheRequest> MakeCacheRequest(IUIAutomation& AAutomation,
                                                    const TCacheRequest& ARequest) {
  TComPtr<IUIAutomationCacheRequest> request;
  if (AAutomation.CreateCacheRequest(request.Put()) != S_OK || !request) return {};
  for (TPropertyId id : ARequest.Properties()) {
    if (request->AddProperty(static_cast<PROPERTYID>(id)) != S_OK) return {};
  }
  return request;
}

}  // namespace kw::metro
