#include "properties/PropertyClasses.h"

#include "properties/StreamProperty.h"
#include "properties/ValueProperties.h"
#include "util/ProcessRegistry.h"

namespace kw::properties {

namespace {

void AddPropertyClasses(TkwPropertyClasses& AClasses) {
  AClasses.RegisterClass<TkwProperties>();
  AClasses.RegisterClass<TkwStringProperty>();
  AClasses.RegisterClass<TkwStringProperties>();
  AClasses.RegisterClass<TkwAnsiStringProperty>();
  AClasses.RegisterClass<TkwBooleanProperty>();
  AClasses.RegisterClass<TkwIntegerProperty>();
  AClasses.RegisterClass<TkwByteProperty>();
  AClasses.RegisterClass<TkwWordProperty>();
  AClasses.RegisterClass<TkwExtendedProperty>();
  AClasses.RegisterClass<TkwCurrencyProperty>();
  AClasses.RegisterClass<TkwInt64Property>();
  AClasses.RegisterClass<TkwAnsiCharProperty>();
  AClasses.RegisterClass<TkwCharProperty>();
  AClasses.RegisterClass<TkwStreamProperty>();
}

}  // namespace

TkwPropertyClasses* KwPropertyClasses() {
  return TProcessRegistry<TkwPropertyClasses>::Get(&AddPropertyClasses);
}

}  // namespace kw::properties
