#include "metro/AutomationHelpers.h"

#include "metro/CachedReader.h"
#include "trace/MetroTrace.h"
#include "util/SecureZero.h"
#include "util/TextConversion.h"

namespace kw::metro {

namespace {

// Without a pattern a value is missing, which GetValue and GetTypedValue answer differently.
enum class TValueRead { Read, NoPattern, Failed };

TValueRead ReadValuePattern(TElementReader& AReader, const TElement& AElement, std::u16string& AValue) {
  if (!AElement) return TValueRead::Failed;
  auto pattern = AReader.GetPattern(AElement, TPatternId::Value);
  if (!pattern) return TValueRead::NoPattern;
  std::optional<TPropertyValue> read = pattern->GetPropertyValue(TPropertyId::ValueValue);
  auto* text = read ? std::get_if<std::u16string>(&*read) : nullptr;
  if (!text) return TValueRead::Failed;
  // The value may be a password: the copy the platform handed over is wiped, not left behind.
  AValue = *text;
  SecureClear(*text);
  return TValueRead::Read;
}

}  // namespace

TElement GetParentElement(TElementReader& AReader, const TElement& AElement) {
  return AElement ? AReader.GetParentElement(AElement) : nullptr;
}

TElement GetFirstChildElement(TElementReader& AReader, const TElement& AElement) {
  return AElement ? AReader.GetFirstChildElement(AElement) : nullptr;
}

TClassNameMatch FindParentByClassName(TElementReader& AReader, const TElement& AElement,
                                      std::u16string_view AClassName) {
  TElement below;
  for (TElement current = AElement; current; current = GetParentElement(AReader, current)) {
    const auto className = ReadText(AReader, current, TPropertyId::ClassName);
    if (className && SameText(*className, AClassName)) return {current, below};
    below = current;
  }
  return {};
}

TElement FindParentByControlType(TElementReader& AReader, const TElement& AElement, int32_t AControlType) {
  for (TElement current = AElement; current; current = GetParentElement(AReader, current)) {
    if (ReadInt(AReader, current, TPropertyId::ControlType) == AControlType) return current;
  }
  return nullptr;
}

std::optional<std::u16string> GetValue(TElementReader& AReader, const TElement& AElement) {
  std::u16string value;
  switch (ReadValuePattern(AReader, AElement, value)) {
    case TValueRead::Read:
      return value;
    case TValueRead::NoPattern:
      return u"????";
    case TValueRead::Failed:
      break;
  }
  return std::nullopt;
}

std::optional<std::u16string> GetTypedValue(TElementReader& AReader, const TElement& AElement) {
  std::u16string value;
  const auto wipe = ClearOnExit(value);
  if (ReadValuePattern(AReader, AElement, value) != TValueRead::Read) return std::nullopt;
  return std::optional<std::u16string>(std::in_place, value);
}

std::optional<std::u16string> GetLegacyIAccessibleValue(TElementReader& AReader, const TElement& AElement) {
  if (!AElement) return std::nullopt;
  auto pattern = AReader.GetPattern(AElement, TPatternId::LegacyIAccessible);
  KW_METRO_TRACE(u"GetLegacyIAccessibleValue: %1", pattern != nullptr);
  if (!pattern) return std::nullopt;
  auto value = ValueAs<std::u16string>(pattern->GetPropertyValue(TPropertyId::LegacyIAccessibleValue));
  KW_METRO_TRACE(u"GetLegacyIAccessibleValue: %1, %2", value.has_value(),
                 value ? std::u16string_view(*value) : u"");
  return value;
}

bool SetValue(const TElement& AElement, std::u16string_view AText) {
  if (!AElement) return false;
  auto pattern = AElement->GetCurrentPattern(TPatternId::Value);
  return pattern && pattern->SetValue(AText);
}

std::u16string GetRuntimeIdString(TElementReader& AReader, const TElement& AElement) {
  if (!AElement) return {};
  auto id = ValueAs<std::vector<int32_t>>(AReader.GetPropertyValue(AElement, TPropertyId::RuntimeId));
  return id ? RuntimeIdText(*id) : std::u16string();
}

bool SameElements(TElementReader& AReader, const TElement& A, const TElement& B) {
  return A && B && AReader.CompareElements(A, B).value_or(false);
}

void LogElementInfo(TElementReader& AReader, const TElement& AElement, std::u16string_view APrefix) {
  if (!AElement) {
    KW_METRO_TRACE(u"%1 - Element = nil", APrefix);
    return;
  }
  KW_METRO_TRACE(u"%1 - ElementInfo: ID: %2, Name: [%3]", APrefix, GetRuntimeIdString(AReader, AElement),
                 ReadText(AReader, AElement, TPropertyId::Name).value_or(u""));
}

}  // namespace kw::metro
