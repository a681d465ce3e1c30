#include "metro/Condition.h"

namespace kw::metro {

TCondition TCondition::Property(TPropertyId AId, TPropertyValue AValue) {
  TCondition condition(TKind::Property);
  condition.FPropertyId = AId;
  condition.FValue = std::move(AValue);
  return condition;
}

TCondition TCondition::And(TCondition A, TCondition B) {
  TCondition condition(TKind::And);
  condition.FOperands.push_back(std::move(A));
  condition.FOperands.push_back(std::move(B));
  return condition;
}

bool TCondition::Matches(const std::function<std::optional<TPropertyValue>(TPropertyId)>& AProperty) const {
  switch (FKind) {
    case TKind::True:
      return true;
    case TKind::Property: {
      const std::optional<TPropertyValue> value = AProperty(FPropertyId);
      return value && *value == FValue;
    }
    case TKind::And:
      for (const TCondition& operand : FOperands) {
        if (!operand.Matches(AProperty)) return false;
      }
      return true;
  }
  return false;
}

const TCondition* TCondition::FindProperty(TPropertyId AId) const {
  if (FKind == TKind::Property) return FPropertyId == AId ? this : nullptr;
  for (const TCondition& operand : FOperands) {
    if (const TCondition* found = operand.FindProperty(AId)) return found;
  }
  return nullptr;
}

}  // namespace kw::metro
