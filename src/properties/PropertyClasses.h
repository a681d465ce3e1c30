#pragma once

#include <string_view>

#include "properties/Properties.h"
#include "util/ClassRegistry.h"

namespace kw::properties {

// Property classes by class name, to rebuild the children a storage names.
using TkwPropertyClasses = TClassRegistry<TkwCustomProperty, std::u16string_view>;

// The process-wide registry, made on first use with the list and value classes in this
// order: TkwProperties, TkwStringProperty, TkwStringProperties, TkwAnsiStringProperty,
// TkwBooleanProperty, TkwIntegerProperty, TkwByteProperty, TkwWordProperty,
// TkwExtendedProperty, TkwCurrencyProperty, TkwInt64Property, TkwAnsiCharProperty,
// TkwCharProperty, TkwStreamProperty. TkwDateTimeProperty is left out on purpose: a list
// loads one only into a child it made itself. Null once the program has finished with it.
// Named apart from the transport's PropertyClasses: a program with the transport holds both,
// and under one name only one of them would be linked.
TkwPropertyClasses* KwPropertyClasses();

}  // namespace kw::properties
