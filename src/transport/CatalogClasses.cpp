#include "transport/CatalogClasses.h"

#include <array>
#include <memory>
#include <utility>

#include "util/TextFormat.h"

namespace kw::transport {

namespace {

using TGroupFactory = TtsPropertyClasses::TFactory;

template <size_t AIndex>
constexpr TGroupFactory GroupFactory() {
  if constexpr (CatalogTable[AIndex].IsGroup()) {
    return [](std::u16string_view AName) -> std::unique_ptr<TtsProperty> {
      return std::make_unique<TkwpCatalogGroup<AIndex>>(AName);
    };
  } else {
    return nullptr;
  }
}

template <size_t... AIndex>
constexpr std::array<TGroupFactory, CatalogTable.size()> GroupFactories(std::index_sequence<AIndex...>) {
  return {GroupFactory<AIndex>()...};
}

// The groups' factories by row; null for the messages' rows.
constexpr auto CatalogGroupFactories = GroupFactories(std::make_index_sequence<CatalogTable.size()>());

template <size_t AIndex>
void RegisterRow() {
  if constexpr (CatalogTable[AIndex].IsGroup()) {
    RegisterPropertyClass<TkwpCatalogGroup<AIndex>>();
  } else if constexpr (!IsCatalogFamilyBase(CatalogTable[AIndex].ClassName)) {
    RegisterMessageClass<TkwmCatalogMessage<AIndex>>();
  }
}

template <size_t... AIndex>
void RegisterRows(std::index_sequence<AIndex...>) {
  (RegisterRow<AIndex>(), ...);
}

}  // namespace

std::unique_ptr<TtsProperty> MakeCatalogGroup(std::u16string_view AClassName, std::u16string_view AName) {
  const size_t index = CatalogIndexOf(AClassName);
  if (index == CatalogNotFound || !CatalogGroupFactories[index]) return nullptr;
  return CatalogGroupFactories[index](AName);
}

std::u16string TItemImagesGroup::EntryName(int32_t AImageID) { return u"ItemImage" + IntToStr(AImageID); }

bool TItemImagesGroup::Add(int32_t AImageID, TkwpItemImageProperty*& AProp) {
  const std::u16string name = EntryName(AImageID);
  AProp = nullptr;
  if (TtsProperty* existing = GetProperty(name)) {
    AProp = dynamic_cast<TkwpItemImageProperty*>(existing);
    return AProp != nullptr;
  }
  AProp = AddNew<TkwpItemImageProperty>(name);
  AProp->SetInteger(u"ImageID", AImageID);
  return true;
}

TkwpItemImageProperty* TItemImagesGroup::GetItemImageProperty(std::u16string_view AName) const {
  return dynamic_cast<TkwpItemImageProperty*>(GetProperty(AName));
}

TkwpItemImageProperty* TItemImagesGroup::GetItemImagePropertyByIndex(int32_t AIndex) const {
  return dynamic_cast<TkwpItemImageProperty*>(GetPropertyByIndex(AIndex));
}

void RegisterCatalogClasses() { RegisterRows(std::make_index_sequence<CatalogTable.size()>()); }

}  // namespace kw::transport
