#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "transport/CatalogMembers.h"
#include "transport/CatalogSubmit.h"
#include "transport/CatalogTable.h"
#include "transport/CatalogTypes.h"

// The classes of the shared message catalog, one per row of CatalogTable: each is a class
// of its own, with its own class name, so that the registries rebuild it from that name and
// listeners tell it from every other. Its members are reached by wire name through the
// accessors of TCatalogMembers.
//
//   TkwmCatalogMessage<CatalogIndex(u"TkwmJCSetText")> message;
//   message.SetString(u"Text", u"abc");
namespace kw::transport {

template <size_t AIndex>
class TkwpCatalogGroup;

using TkwpWebBrowserAutofillInfo = TkwpCatalogGroup<CatalogIndex(u"TkwpWebBrowserAutofillInfo")>;
using TkwpItemImageProperty = TkwpCatalogGroup<CatalogIndex(u"TkwpItemImageProperty")>;
using TkwpItemImagesProperty = TkwpCatalogGroup<CatalogIndex(u"TkwpItemImagesProperty")>;

// TkwpItemImagesProperty: any number of TkwpItemImageProperty entries, each named
// "ItemImage" followed by its image identifier in decimal. A block may put members of other
// classes in; they are never taken for entries.
class TItemImagesGroup : public TCatalogGroup {
 public:
  static std::u16string EntryName(int32_t AImageID);

  // AProp becomes the entry of image AImageID, appended with that identifier when there is
  // none. False, with AProp null, only when a member of that name is not an image entry.
  bool Add(int32_t AImageID, TkwpItemImageProperty*& AProp);
  // The entry of that name, or null (also for a member of that name of another class).
  TkwpItemImageProperty* GetItemImageProperty(std::u16string_view AName) const;
  // The entry at that position, or null (out of range, or a member of another class).
  TkwpItemImageProperty* GetItemImagePropertyByIndex(int32_t AIndex) const;

 protected:
  using TCatalogGroup::TCatalogGroup;
};

template <size_t AIndex>
using TCatalogGroupBase = std::conditional_t<CatalogTable[AIndex].ClassName == u"TkwpItemImagesProperty",
                                             TItemImagesGroup, TCatalogGroup>;

template <size_t AIndex>
using TCatalogMessageBase =
    std::conditional_t<CatalogTable[AIndex].ClassName == u"TkwmWebBrowserBeforeSubmit", TBeforeSubmitMessage,
                       std::conditional_t<CatalogTable[AIndex].ClassName == u"TkwmBeforeSubmitIEPromptWindow",
                                          TIEPromptWindowMessage, TCatalogMessage>>;

template <size_t AIndex>
class TkwpCatalogGroup final : public TCatalogGroupBase<AIndex> {
  static_assert(CatalogTable[AIndex].IsGroup());

 public:
  static constexpr std::u16string_view ClassName = CatalogTable[AIndex].ClassName;
  explicit TkwpCatalogGroup(std::u16string_view AName)
      : TCatalogGroupBase<AIndex>(AName, CatalogTable[AIndex]) {}
  std::u16string_view GetClassName() const override { return ClassName; }
};

template <size_t AIndex>
class TkwmCatalogMessage final : public TCatalogMessageBase<AIndex> {
  static_assert(!CatalogTable[AIndex].IsGroup());

 public:
  static constexpr std::u16string_view ClassName = CatalogTable[AIndex].ClassName;
  TkwmCatalogMessage() : TCatalogMessageBase<AIndex>(CatalogTable[AIndex]) {}
  std::u16string_view GetClassName() const override { return ClassName; }
};

// The classes that code of this system names.
using TkwmWebBrowserBeforeSubmit = TkwmCatalogMessage<CatalogIndex(u"TkwmWebBrowserBeforeSubmit")>;
using TkwmGetBeforeSubmitManagerXml = TkwmCatalogMessage<CatalogIndex(u"TkwmGetBeforeSubmitManagerXml")>;
using TkwmBeforeSubmitIEPromptWindow = TkwmCatalogMessage<CatalogIndex(u"TkwmBeforeSubmitIEPromptWindow")>;

// Registers the catalog as the program's start-up does: its three groups with the property
// class registry, then every message class but the family bases with the message class
// registry, in the table's order. Registering again changes nothing.
void RegisterCatalogClasses();

}  // namespace kw::transport
