#include "transport/CatalogMembers.h"

#include "util/Exceptions.h"
#include "util/TextFormat.h"

namespace kw::transport {

namespace {

void AddMembers(TtsProperties& AGroup, const TCatalogRow& ARow) {
  const size_t parent = CatalogIndexOf(ARow.Parent);
  if (parent != CatalogNotFound) AddMembers(AGroup, CatalogTable[parent]);
  for (size_t i = 0; i < ARow.PropertyCount(); ++i) {
    const TCatalogProperty& property = ARow.Properties[i];
    switch (property.Kind) {
      case TCatalogKind::String:
        AGroup.AddNew<TtsStringProperty>(property.Name);
        break;
      case TCatalogKind::DWORD:
        AGroup.AddNew<TtsDWORDProperty>(property.Name);
        break;
      case TCatalogKind::Boolean:
        AGroup.AddNew<TtsBooleanProperty>(property.Name);
        break;
      case TCatalogKind::Rect:
        AGroup.AddNew<TtsRectProperty>(property.Name);
        break;
      case TCatalogKind::Stream:
        AGroup.AddNew<TtsStreamProperty>(property.Name);
        break;
      case TCatalogKind::Group: {
        // The table names only its own groups, which it checks at compile time.
        std::unique_ptr<TtsProperty> group = MakeCatalogGroup(property.Type, property.Name);
        AGroup.Add(group);
        break;
      }
    }
  }
}

}  // namespace

TCatalogMembers::TCatalogMembers(TtsProperties& AGroup, const TCatalogRow& ARow)
    : FGroup(AGroup), FRow(ARow) {
  AddMembers(FGroup, FRow);
}

void TCatalogMembers::RaiseNoMember(std::u16string_view AName, std::u16string_view APropertyClass) const {
  const TtsProperty* member = FGroup.GetProperty(AName);
  throw Exception(Format(u"%s has no %s named \"%s\"%s",
                         {FRow.ClassName, APropertyClass, AName,
                          member ? u" (it is a " + std::u16string(member->GetClassName()) + u")" : u""}));
}

const std::u16string& TCatalogMembers::GetString(std::u16string_view AName) const {
  return Member<TtsStringProperty>(AName).Value();
}

void TCatalogMembers::SetString(std::u16string_view AName, std::u16string_view AValue) {
  Member<TtsStringProperty>(AName).SetValue(AValue);
}

uint32_t TCatalogMembers::GetDWORD(std::u16string_view AName) const {
  return Member<TtsDWORDProperty>(AName).Value();
}

void TCatalogMembers::SetDWORD(std::u16string_view AName, uint32_t AValue) {
  Member<TtsDWORDProperty>(AName).SetValue(AValue);
}

bool TCatalogMembers::GetBoolean(std::u16string_view AName) const {
  return Member<TtsBooleanProperty>(AName).Value();
}

void TCatalogMembers::SetBoolean(std::u16string_view AName, bool AValue) {
  Member<TtsBooleanProperty>(AName).SetValue(AValue);
}

const TRect& TCatalogMembers::GetRect(std::u16string_view AName) const {
  return Member<TtsRectProperty>(AName).Value();
}

void TCatalogMembers::SetRect(std::u16string_view AName, const TRect& AValue) {
  Member<TtsRectProperty>(AName).SetValue(AValue);
}

TtsMemoryStream& TCatalogMembers::Stream(std::u16string_view AName) const {
  return Member<TtsStreamProperty>(AName).Value();
}

}  // namespace kw::transport
