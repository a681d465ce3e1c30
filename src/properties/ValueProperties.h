#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "properties/Properties.h"

namespace kw::properties {

// A property holding one value of type T, saved under the attribute name "Value" with the
// storage operations ARead and AWrite. A new value marks the property modified only when it
// differs from the old one. TArgument is what the setter takes (a view for the texts).
template <class T, auto ARead, auto AWrite, class TArgument = T>
class TkwValueProperty : public TkwCustomProperty {
 public:
  using TValue = T;
  using TkwCustomProperty::TkwCustomProperty;

  const T& Value() const { return FValue; }
  void SetValue(TArgument AValue) {
    if (SameValue(FValue, AValue)) return;
    FValue = AValue;
    SetModified(true);
  }

  bool IsEqual(const TkwCustomProperty& AProperty) const override {
    return TkwCustomProperty::IsEqual(AProperty) &&
           ValueEquals(static_cast<const TkwValueProperty&>(AProperty).FValue);
  }

 protected:
  static constexpr std::u16string_view ValueName = u"Value";

  void DoLoadFromStorage(TkwCustomStorage& AStorage) override { Assign((AStorage.*ARead)(ValueName)); }
  void DoSaveToStorage(TkwCustomStorage& AStorage) override { (AStorage.*AWrite)(ValueName, FValue); }

  // As SetValue, but takes the value over instead of copying it.
  void Assign(T&& AValue) {
    if (SameValue(FValue, AValue)) return;
    FValue = std::move(AValue);
    SetModified(true);
  }

  virtual bool ValueEquals(const T& AOther) const { return SameValue(FValue, AOther); }

 private:
  template <class TOther>
  static bool SameValue(const T& A, const TOther& B) {
    // Equal floats, or two NaNs: storing a NaN again changes nothing.
    if constexpr (std::is_floating_point_v<T>) {
      return A == B || (std::isnan(A) && std::isnan(B));
    } else {
      return A == B;
    }
  }

  T FValue{};
};

// The text as it is; compared case-sensitively.
class TkwStringProperty : public TkwValueProperty<std::u16string, &TkwCustomStorage::ReadString,
                                                  &TkwCustomStorage::WriteString, std::u16string_view> {
 public:
  static constexpr std::u16string_view ClassName = u"TkwStringProperty";
  using TkwValueProperty::TkwValueProperty;
  std::u16string_view GetClassName() const override { return ClassName; }

 protected:
  std::u16string GetAsString() const override;
};

// Bytes in the system ANSI code page; the text is converted from them.
class TkwAnsiStringProperty : public TkwValueProperty<std::string, &TkwCustomStorage::ReadAnsiString,
                                                      &TkwCustomStorage::WriteAnsiString, std::string_view> {
 public:
  static constexpr std::u16string_view ClassName = u"TkwAnsiStringProperty";
  using TkwValueProperty::TkwValueProperty;
  std::u16string_view GetClassName() const override { return ClassName; }

 protected:
  std::u16string GetAsString() const override;
};

// Shown as "True" or "False".
class TkwBooleanProperty
    : public TkwValueProperty<bool, &TkwCustomStorage::ReadBoolean, &TkwCustomStorage::WriteBoolean> {
 public:
  static constexpr std::u16string_view ClassName = u"TkwBooleanProperty";
  using TkwValueProperty::TkwValueProperty;
  std::u16string_view GetClassName() const override { return ClassName; }

 protected:
  std::u16string GetAsString() const override;
};

// Shown in decimal, as are the next three.
class TkwIntegerProperty
    : public TkwValueProperty<int32_t, &TkwCustomStorage::ReadInteger, &TkwCustomStorage::WriteInteger> {
 public:
  static constexpr std::u16string_view ClassName = u"TkwIntegerProperty";
  using TkwValueProperty::TkwValueProperty;
  std::u16string_view GetClassName() const override { return ClassName; }

 protected:
  std::u16string GetAsString() const override;
};

class TkwByteProperty
    : public TkwValueProperty<uint8_t, &TkwCustomStorage::ReadByte, &TkwCustomStorage::WriteByte> {
 public:
  static constexpr std::u16string_view ClassName = u"TkwByteProperty";
  using TkwValueProperty::TkwValueProperty;
  std::u16string_view GetClassName() const override { return ClassName; }

 protected:
  std::u16string GetAsString() const override;
};

class TkwWordProperty
    : public TkwValueProperty<uint16_t, &TkwCustomStorage::ReadWord, &TkwCustomStorage::WriteWord> {
 public:
  static constexpr std::u16string_view ClassName = u"TkwWordProperty";
  using TkwValueProperty::TkwValueProperty;
  std::u16string_view GetClassName() const override { return ClassName; }

 protected:
  std::u16string GetAsString() const override;
};

class TkwInt64Property
    : public TkwValueProperty<int64_t, &TkwCustomStorage::ReadInt64, &TkwCustomStorage::WriteInt64> {
 public:
  static constexpr std::u16string_view ClassName = u"TkwInt64Property";
  using TkwValueProperty::TkwValueProperty;
  std::u16string_view GetClassName() const override { return ClassName; }

 protected:
  std::u16string GetAsString() const override;
};

// Shown as a plain number in the user's locale (CurrencyToText).
class TkwCurrencyProperty
    : public TkwValueProperty<TCurrency, &TkwCustomStorage::ReadCurrency, &TkwCustomStorage::WriteCurrency> {
 public:
  static constexpr std::u16string_view ClassName = u"TkwCurrencyProperty";
  using TkwValueProperty::TkwValueProperty;
  std::u16string_view GetClassName() const override { return ClassName; }

 protected:
  std::u16string GetAsString() const override;
};

// A character in the system ANSI code page, shown as itself.
class TkwAnsiCharProperty
    : public TkwValueProperty<char, &TkwCustomStorage::ReadAnsiChar, &TkwCustomStorage::WriteAnsiChar> {
 public:
  static constexpr std::u16string_view ClassName = u"TkwAnsiCharProperty";
  using TkwValueProperty::TkwValueProperty;
  std::u16string_view GetClassName() const override { return ClassName; }

 protected:
  std::u16string GetAsString() const override;
};

// A UTF-16 code unit, shown as itself.
class TkwCharProperty
    : public TkwValueProperty<char16_t, &TkwCustomStorage::ReadChar, &TkwCustomStorage::WriteChar> {
 public:
  static constexpr std::u16string_view ClassName = u"TkwCharProperty";
  using TkwValueProperty::TkwValueProperty;
  std::u16string_view GetClassName() const override { return ClassName; }

 protected:
  std::u16string GetAsString() const override;
};

// Two values are equal when their texts are: they differ at most beyond the fifteenth
// significant digit.
class TkwExtendedProperty
    : public TkwValueProperty<TExtended, &TkwCustomStorage::ReadExtended, &TkwCustomStorage::WriteExtended> {
 public:
  static constexpr std::u16string_view ClassName = u"TkwExtendedProperty";
  using TkwValueProperty::TkwValueProperty;
  std::u16string_view GetClassName() const override { return ClassName; }

 protected:
  std::u16string GetAsString() const override;
  bool ValueEquals(const TExtended& AOther) const override;
};

// A date and time shown after FormatString, or after "dd.mm.yyyy hh:nn:ss" when that is
// empty or cannot be applied. Not in the class registry: a list loads one only into a
// child it made itself.
class TkwDateTimeProperty
    : public TkwValueProperty<TDateTime, &TkwCustomStorage::ReadDateTime, &TkwCustomStorage::WriteDateTime> {
 public:
  static constexpr std::u16string_view ClassName = u"TkwDateTimeProperty";
  static constexpr std::u16string_view DefaultFormat = u"dd.mm.yyyy hh:nn:ss";
  using TkwValueProperty::TkwValueProperty;
  std::u16string_view GetClassName() const override { return ClassName; }

  const std::u16string& FormatString() const { return FFormatString; }
  void SetFormatString(std::u16string_view AValue) { FFormatString = AValue; }

 protected:
  std::u16string GetAsString() const override;

 private:
  std::u16string FFormatString;
};

// A property list whose children are texts.
class TkwStringProperties : public TkwProperties {
 public:
  static constexpr std::u16string_view ClassName = u"TkwStringProperties";
  using TkwProperties::TkwProperties;
  std::u16string_view GetClassName() const override { return ClassName; }

  using TkwProperties::Add;
  TkwStringProperty* Add(std::unique_ptr<TkwStringProperty> AProperty) {
    return static_cast<TkwStringProperty*>(TkwProperties::Add(std::move(AProperty)));
  }
  // nullptr when there is no child of that name; raises EkwPropertyError when the child
  // of that name is no text.
  TkwStringProperty* GetItems(std::u16string_view AName) const override;
};

}  // namespace kw::properties
