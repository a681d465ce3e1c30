#include "metro/ElementReader.h"

#include "util/Exceptions.h"

namespace kw::metro {

namespace {

std::optional<std::vector<int32_t>> CachedRuntimeId(const TElement& AElement) {
  auto id = ValueAs<std::vector<int32_t>>(AElement->GetCachedPropertyValue(TPropertyId::RuntimeId));
  if (id && id->empty()) return std::nullopt;
  return id;
}

}  // namespace

std::optional<bool> TElementReader::CompareElements(const TElement& A, const TElement& B) {
  if (!A || !B) return std::nullopt;
  if (A == B) return true;
  const auto idA = CachedRuntimeId(A);
  const auto idB = idA ? CachedRuntimeId(B) : std::nullopt;
  if (idA && idB) return *idA == *idB;
  return FAutomation.CompareElements(A, B);
}

uint32_t TElementReader::AskParentProcessId(uint32_t AProcessId) {
  try {
    return FAutomation.OpenProcessImage(AProcessId).ParentProcessId;
  } catch (const Exception&) {
  } catch (const std::exception&) {
  }
  return 0;
}

TElement TLiveReader::GetParentElement(const TElement& AElement) {
  return Automation().GetParentElement(AElement);
}

TElement TLiveReader::GetFirstChildElement(const TElement& AElement) {
  return Automation().GetFirstChildElement(AElement);
}

std::optional<TPropertyValue> TLiveReader::GetPropertyValue(const TElement& AElement, TPropertyId AId) {
  if (IsImmutableProperty(AId)) {
    if (auto cached = AElement->GetCachedPropertyValue(AId)) return cached;
  }
  return AElement->GetCurrentPropertyValue(AId);
}

std::optional<TElementArray> TLiveReader::FindAll(const TElement& AContainer, TTreeScope AScope,
                                                  const TCondition& ACondition) {
  return AContainer->FindAll(AScope, ACondition);
}

std::unique_ptr<TPatternReader> TLiveReader::GetPattern(const TElement& AElement, TPatternId AId) {
  auto pattern = AElement->GetCurrentPattern(AId);
  if (!pattern) return nullptr;
  return std::make_unique<TLivePatternReader>(std::move(pattern));
}

std::optional<bool> ReadBool(TElementReader& AReader, const TElement& AElement, TPropertyId AId) {
  if (!AElement) return std::nullopt;
  return ValueAs<bool>(AReader.GetPropertyValue(AElement, AId));
}

std::optional<int32_t> ReadInt(TElementReader& AReader, const TElement& AElement, TPropertyId AId) {
  if (!AElement) return std::nullopt;
  return ValueAs<int32_t>(AReader.GetPropertyValue(AElement, AId));
}

std::optional<std::u16string> ReadText(TElementReader& AReader, const TElement& AElement, TPropertyId AId) {
  if (!AElement) return std::nullopt;
  return ValueAs<std::u16string>(AReader.GetPropertyValue(AElement, AId));
}

std::optional<TRect> ReadRect(TElementReader& AReader, const TElement& AElement, TPropertyId AId) {
  if (!AElement) return std::nullopt;
  return ValueAs<TRect>(AReader.GetPropertyValue(AElement, AId));
}

}  // namespace kw::metro
