#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "metro/AutomationIds.h"
#include "metro/PropertyValue.h"

namespace kw::metro {

// A search condition, a value the backends translate into the platform's condition objects
// (CreatePropertyCondition, CreateAndCondition) or evaluate themselves.
class TCondition {
 public:
  enum class TKind { True, Property, And };

  static TCondition True() { return TCondition(TKind::True); }
  static TCondition Property(TPropertyId AId, TPropertyValue AValue);
  static TCondition And(TCondition A, TCondition B);

  TKind Kind() const { return FKind; }
  TPropertyId PropertyId() const { return FPropertyId; }
  const TPropertyValue& Value() const { return FValue; }
  const std::vector<TCondition>& Operands() const { return FOperands; }

  // Whether an element whose properties AProperty reads matches. A property it cannot read
  // matches no property condition.
  bool Matches(const std::function<std::optional<TPropertyValue>(TPropertyId)>& AProperty) const;

  // The property condition on AId inside this condition or its And operands, if any.
  const TCondition* FindProperty(TPropertyId AId) const;

  friend bool operator==(const TCondition&, const TCondition&) = default;

 private:
  explicit TCondition(TKind AKind) : FKind(AKind) {}

  TKind FKind;
  TPropertyId FPropertyId{};
  TPropertyValue FValue;
  std::vector<TCondition> FOperands;
};

}  // namespace kw::metro
