#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "transport/CatalogMessage.h"
#include "transport/CatalogTable.h"
#include "transport/TransportProperties.h"
#include "util/Types.h"

// What the classes of the catalog share: members made from their table row and reached by
// wire name.
namespace kw::transport {

// The members of a catalog message or group, by wire name. Every accessor checks that the
// member is there and of the property class the accessor needs, and raises an error
// otherwise: a member is never used as what it is not. A window handle is its 32-bit value.
class TCatalogMembers {
 public:
  const std::u16string& GetString(std::u16string_view AName) const;
  void SetString(std::u16string_view AName, std::u16string_view AValue);
  uint32_t GetDWORD(std::u16string_view AName) const;
  void SetDWORD(std::u16string_view AName, uint32_t AValue);
  // A DWORD read and written as a signed number.
  int32_t GetInteger(std::u16string_view AName) const { return static_cast<int32_t>(GetDWORD(AName)); }
  void SetInteger(std::u16string_view AName, int32_t AValue) {
    SetDWORD(AName, static_cast<uint32_t>(AValue));
  }
  // A DWORD holding an enumeration's ordinal.
  template <class TEnum>
  TEnum GetEnum(std::u16string_view AName) const {
    static_assert(std::is_enum_v<TEnum>);
    return static_cast<TEnum>(GetDWORD(AName));
  }
  template <class TEnum>
  void SetEnum(std::u16string_view AName, TEnum AValue) {
    static_assert(std::is_enum_v<TEnum>);
    SetDWORD(AName, static_cast<uint32_t>(AValue));
  }
  // A DWORD holding a set's bit mask.
  template <class TSet>
  TSet GetSet(std::u16string_view AName) const {
    return TSet::FromMask(GetDWORD(AName));
  }
  template <class TSet>
  void SetSet(std::u16string_view AName, TSet AValue) {
    SetDWORD(AName, AValue.Mask());
  }
  bool GetBoolean(std::u16string_view AName) const;
  void SetBoolean(std::u16string_view AName, bool AValue);
  const TRect& GetRect(std::u16string_view AName) const;
  void SetRect(std::u16string_view AName, const TRect& AValue);
  TtsMemoryStream& Stream(std::u16string_view AName) const;
  template <class TGroup>
  TGroup& Group(std::u16string_view AName) const {
    return Member<TGroup>(AName);
  }

  // The row the members were made from.
  const TCatalogRow& Row() const { return FRow; }

 protected:
  // Adds ARow's members to AGroup, those of its parents first, and gives access to them.
  TCatalogMembers(TtsProperties& AGroup, const TCatalogRow& ARow);
  ~TCatalogMembers() = default;
  TCatalogMembers(const TCatalogMembers&) = delete;
  TCatalogMembers& operator=(const TCatalogMembers&) = delete;

 private:
  template <class TProp>
  TProp& Member(std::u16string_view AName) const {
    if (auto* member = dynamic_cast<TProp*>(FGroup.GetProperty(AName))) return *member;
    RaiseNoMember(AName, TProp::ClassName);
  }
  [[noreturn]] void RaiseNoMember(std::u16string_view AName, std::u16string_view APropertyClass) const;

  TtsProperties& FGroup;
  const TCatalogRow& FRow;
};

// A catalog message: its properties and transport settings come from its row.
class TCatalogMessage : public TkwmCustomMessage, public TCatalogMembers {
 public:
  TtsDispatchMethod DispatchMethod() const override { return Row().Transport.DispatchMethod; }
  bool SendNonBlocking() const override { return Row().Transport.SendNonBlocking; }
  uint32_t SendTimeout() const override { return Row().Transport.SendTimeout; }
  bool CarriesSecrets() const override {
    return CatalogCarriesCredentials(static_cast<size_t>(&Row() - CatalogTable.data()));
  }

 protected:
  explicit TCatalogMessage(const TCatalogRow& ARow) : TCatalogMembers(FProperties, ARow) {}
};

// A catalog property group, nested in messages under the name its owner gives it.
class TCatalogGroup : public TtsProperties, public TCatalogMembers {
 protected:
  TCatalogGroup(std::u16string_view AName, const TCatalogRow& ARow)
      : TtsProperties(AName), TCatalogMembers(*this, ARow) {}
};

// A new group of the catalog class AClassName named AName; null for a name the table holds
// no group of.
std::unique_ptr<TtsProperty> MakeCatalogGroup(std::u16string_view AClassName, std::u16string_view AName);

}  // namespace kw::transport
