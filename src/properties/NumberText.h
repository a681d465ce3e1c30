#pragma once

#include <string>

#include "properties/CustomStorage.h"

namespace kw::properties {

// The general format of an extended float: 15 significant digits without trailing zeros,
// in fixed notation from 0.0001 up to fifteen integer digits, otherwise as mantissa and
// decimal exponent ("1.5E20", "1E-5"); "NAN", "INF" and "-INF" for the values that are
// no numbers.
std::u16string ExtendedToText(TExtended AValue, char16_t ADecimalSeparator);

// A currency amount as a plain number: up to four decimals, none of them trailing zeros,
// no grouping and no currency symbol.
std::u16string CurrencyToText(TCurrency AValue, char16_t ADecimalSeparator);

}  // namespace kw::properties
