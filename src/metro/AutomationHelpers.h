#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "metro/ElementReader.h"

// The small routines the analysis and the forms are written with. A missing element yields
// nothing; so does a read that fails.
namespace kw::metro {

// Through the raw view walker.
TElement GetParentElement(TElementReader& AReader, const TElement& AElement);
TElement GetFirstChildElement(TElementReader& AReader, const TElement& AElement);

struct TClassNameMatch {
  TElement Element;
  // The element one step below Element on the path from the start; null when the start
  // itself matched.
  TElement Below;
};
// AElement or its nearest ancestor whose class name equals AClassName ignoring case.
TClassNameMatch FindParentByClassName(TElementReader& AReader, const TElement& AElement,
                                      std::u16string_view AClassName);
// AElement or its nearest ancestor of AControlType.
TElement FindParentByControlType(TElementReader& AReader, const TElement& AElement, int32_t AControlType);

// The Value pattern's value; "????" for an element without a Value pattern; nothing when the
// value could not be read.
std::optional<std::u16string> GetValue(TElementReader& AReader, const TElement& AElement);
// The text typed into a box: as GetValue, but nothing for an element without a Value pattern,
// so that the placeholder is never taken for what the user typed.
std::optional<std::u16string> GetTypedValue(TElementReader& AReader, const TElement& AElement);
std::optional<std::u16string> GetLegacyIAccessibleValue(TElementReader& AReader, const TElement& AElement);
// Writes through the element's Value pattern; true when the element took the text.
bool SetValue(const TElement& AElement, std::u16string_view AText);

// Empty when the element has no runtime identifier or it could not be read.
std::u16string GetRuntimeIdString(TElementReader& AReader, const TElement& AElement);
// Both set, and the comparison succeeded and said same.
bool SameElements(TElementReader& AReader, const TElement& A, const TElement& B);
void LogElementInfo(TElementReader& AReader, const TElement& AElement, std::u16string_view APrefix);

}  // namespace kw::metro
