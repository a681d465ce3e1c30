#include "properties/Properties.h"

#include <typeinfo>
#include <utility>

#include "properties/PropertyClasses.h"
#include "util/NestingDepth.h"
#include "util/TextConversion.h"
#include "util/TextFormat.h"

namespace kw::properties {

namespace {

// A genuine tree is shallow; a storage that nests lists deeper is hostile or corrupt.
thread_local TNestingDepth LoadDepth(64);

std::u16string DuplicateNameText(std::u16string_view AName) {
  return Format(u"Property with name [%s] already exists in Properties", {AName});
}

}  // namespace

void TkwCustomProperty::SetName(std::u16string_view AName) {
  if (FName == AName) return;
  if (FParent) {
    const TkwCustomProperty* other = FParent->GetPropertyByIndex(FParent->IndexOf(AName));
    if (other && other != this) throw EkwPropertyError(DuplicateNameText(AName));
  }
  const std::u16string oldName = std::exchange(FName, std::u16string(AName));
  if (FParent) FParent->ChildRenamed(*this, oldName);
  SetModified(true);
}

bool TkwCustomProperty::IsEqual(const TkwCustomProperty& AProperty) const {
  return typeid(*this) == typeid(AProperty) && SameText(FName, AProperty.FName);
}

void TkwCustomProperty::LoadFromStorage(TkwCustomStorage* AStorage) {
  if (!AStorage) return;
  TkwStorageRef storage = AStorage->GetStorage(FName);
  DoLoadFromStorage(*storage);
}

void TkwCustomProperty::SaveToStorage(TkwCustomStorage* AStorage) {
  if (!AStorage) return;
  {
    TkwStorageRef storage = AStorage->GetStorage(FName);
    DoSaveToStorage(*storage);
  }
  SetModified(false);
}

TkwCustomProperty* TkwProperties::GetItems(std::u16string_view AName) const {
  const int32_t index = FList.IndexOf(AName);
  return index < 0 ? nullptr : FList.GetProperty(index);
}

TkwCustomProperty* TkwProperties::Add(std::unique_ptr<TkwCustomProperty> AProperty) {
  if (!AProperty) return nullptr;
  if (FList.IndexOf(AProperty->Name()) >= 0) throw EkwPropertyError(DuplicateNameText(AProperty->Name()));
  AProperty->FParent = this;
  TkwCustomProperty* added = AProperty.get();
  FList.Add(std::move(AProperty));
  return added;
}

void TkwProperties::Remove(const TkwCustomProperty* AProperty) {
  if (!AProperty) return;
  const int32_t index = FList.IndexOf(AProperty->Name());
  if (index < 0) return;
  FList.GetProperty(index)->FParent = nullptr;
  FList.Delete(index);
  SetModified(true);
}

void TkwProperties::ChildRenamed(const TkwCustomProperty& AChild, std::u16string_view AOldName) {
  for (int32_t i = 0; i < FList.Count(); ++i) {
    if (FList.GetProperty(i) == &AChild) {
      FList.Renamed(i, AOldName);
      return;
    }
  }
}

void TkwProperties::Clear() {
  FList.Clear();
  TkwCustomProperty::SetModified(false);
}

void TkwProperties::ExtractAll(std::vector<std::unique_ptr<TkwCustomProperty>>& AInto) {
  for (const auto& child : FList) child->FParent = nullptr;
  FList.MoveAllTo(AInto);
  TkwCustomProperty::SetModified(false);
}

TkwCustomProperty* TkwProperties::GetPropertyByIndex(int32_t AIndex) const {
  return AIndex >= 0 && AIndex < FList.Count() ? FList.GetProperty(AIndex) : nullptr;
}

bool TkwProperties::Modified() const {
  if (TkwCustomProperty::Modified()) return true;
  for (const auto& child : FList) {
    if (child->Modified()) return true;
  }
  return false;
}

void TkwProperties::SetModified(bool AValue) {
  TkwCustomProperty::SetModified(AValue);
  if (AValue) return;
  for (const auto& child : FList) child->SetModified(false);
}

bool TkwProperties::IsEqual(const TkwCustomProperty& AProperty) const {
  if (!TkwCustomProperty::IsEqual(AProperty)) return false;
  const auto& other = static_cast<const TkwProperties&>(AProperty);
  if (Count() != other.Count()) return false;
  for (const auto& child : FList) {
    if (!child->Compare(other.GetPropertyByIndex(other.IndexOf(child->Name())))) return false;
  }
  return true;
}

void TkwProperties::DoLoadFromStorage(TkwCustomStorage& AStorage) {
  const auto level = LoadDepth.Enter();
  const int32_t count = AStorage.ReadPropertyCount(Count());
  std::u16string name, type;
  for (int32_t i = 0; i < count; ++i) {
    TkwStorageRef storage = AStorage.GetStorage(i);
    TkwCustomProperty* own = GetPropertyByIndex(i);
    // A record that neither the storage nor the list can name is not there: a storage that
    // ran dry would otherwise have every further record load the child named "" again.
    if (!storage->ReadPropertyName(own ? std::u16string_view(own->Name()) : u"", name) && !own) {
      throw EReadError();
    }
    // Records come in the order of the children that wrote them: the child at the same
    // position is the likely one.
    TkwCustomProperty* child = own && SameText(own->Name(), name) ? own : GetPropertyByIndex(IndexOf(name));
    storage->ReadPropertyType(child ? child->GetClassName() : u"", type);
    if (child) {
      if (!SameText(child->GetClassName(), type)) {
        throw EkwPropertyError(
            Format(u"Invalid property class \"%s\" with name \"%s\" when load from stream.", {type, name}));
      }
    } else {
      // After the program has finished with the registry, nothing is known any more.
      const TkwPropertyClasses* classes = KwPropertyClasses();
      const auto* entry = classes ? classes->GetClassByName(type) : nullptr;
      if (!entry) {
        throw EkwPropertyError(
            Format(u"Unknown property class \"%s\" with name \"%s\" when load.", {type, name}));
      }
      child = Add(entry->Create(name));
    }
    child->DoLoadFromStorage(*storage);
  }
}

void TkwProperties::DoSaveToStorage(TkwCustomStorage& AStorage) {
  AStorage.WritePropertyCount(Count());
  for (const auto& child : FList) {
    TkwStorageRef storage = AStorage.GetStorage(child->Name());
    storage->WritePropertyName(child->Name());
    storage->WritePropertyType(child->GetClassName());
    child->DoSaveToStorage(*storage);
  }
}

std::u16string TkwProperties::GetAsString() const {
  std::u16string text;
  bool first = true;
  for (const auto& child : FList) {
    if (!first) text += u", ";
    text += child->AsString();
    first = false;
  }
  return text;
}

}  // namespace kw::properties
