#include "properties/ValueProperties.h"

#include "properties/NumberText.h"
#include "util/DateTimeFormat.h"
#include "util/PlatformServices.h"
#include "util/TextConversion.h"
#include "util/TextFormat.h"

namespace kw::properties {

std::u16string TkwStringProperty::GetAsString() const { return Value(); }

std::u16string TkwAnsiStringProperty::GetAsString() const { return AnsiToUnicode(Value()); }

std::u16string TkwBooleanProperty::GetAsString() const { return Value() ? u"True" : u"False"; }

std::u16string TkwIntegerProperty::GetAsString() const { return IntToStr(Value()); }

std::u16string TkwByteProperty::GetAsString() const { return IntToStr(Value()); }

std::u16string TkwWordProperty::GetAsString() const { return IntToStr(Value()); }

std::u16string TkwInt64Property::GetAsString() const { return IntToStr(Value()); }

std::u16string TkwCurrencyProperty::GetAsString() const {
  return CurrencyToText(Value(), platform::UserFormatSettings().DecimalSeparator);
}

std::u16string TkwAnsiCharProperty::GetAsString() const {
  const char value = Value();
  return AnsiToUnicode(std::string_view(&value, 1));
}

std::u16string TkwCharProperty::GetAsString() const { return std::u16string(1, Value()); }

std::u16string TkwExtendedProperty::GetAsString() const {
  return ExtendedToText(Value(), platform::UserFormatSettings().DecimalSeparator);
}
bool TkwExtendedProperty::ValueEquals(const TExtended& AOther) const {
  // The separator does not matter when both texts use the same one.
  return SameText(ExtendedToText(Value(), u'.'), ExtendedToText(AOther, u'.'));
}

std::u16string TkwDateTimeProperty::GetAsString() const {
  const TFormatSettings& settings = platform::UserFormatSettings();
  std::u16string text;
  if (!FFormatString.empty() && AppendDateTime(text, FFormatString, Value(), settings)) return text;
  if (AppendDateTime(text, DefaultFormat, Value(), settings)) return text;
  // No date of the calendar (a stored NaN, say): the number at least shows what it held.
  return ExtendedToText(Value(), settings.DecimalSeparator);
}

TkwStringProperty* TkwStringProperties::GetItems(std::u16string_view AName) const {
  TkwCustomProperty* item = TkwProperties::GetItems(AName);
  if (!item) return nullptr;
  auto* text = dynamic_cast<TkwStringProperty*>(item);
  if (!text) {
    throw EkwPropertyError(
        Format(u"Property [%s] is of class %s, not TkwStringProperty", {item->Name(), item->GetClassName()}));
  }
  return text;
}

}  // namespace kw::properties
