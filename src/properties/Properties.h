#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "properties/CustomStorage.h"
#include "util/Exceptions.h"
#include "util/NamedList.h"

namespace kw::properties {

class TkwProperties;

// A misuse of a property list, or a storage that names a class the list cannot hold.
class EkwPropertyError : public Exception {
 public:
  using Exception::Exception;
};

// A named, typed value that saves itself to and loads itself from a storage, and knows
// whether it changed since it was last saved. Concrete classes state their class name,
// ClassName, which storages record and the class registry rebuilds them from.
class TkwCustomProperty {
 public:
  explicit TkwCustomProperty(std::u16string_view AName) : FName(AName) {}
  virtual ~TkwCustomProperty() = default;
  TkwCustomProperty(const TkwCustomProperty&) = delete;
  TkwCustomProperty& operator=(const TkwCustomProperty&) = delete;

  const std::u16string& Name() const { return FName; }
  // A different name marks the property modified. Raises EkwPropertyError when the list
  // that holds the property holds another of that name.
  void SetName(std::u16string_view AName);

  virtual bool Modified() const { return FModified; }
  virtual void SetModified(bool AValue) { FModified = AValue; }

  TkwProperties* Parent() const { return FParent; }
  std::u16string AsString() const { return GetAsString(); }

  virtual std::u16string_view GetClassName() const = 0;
  // True when AProperty has the same name, ignoring case, and the same class; kinds add
  // the comparison of their values.
  virtual bool IsEqual(const TkwCustomProperty& AProperty) const;
  // False for nullptr, otherwise IsEqual.
  bool Compare(const TkwCustomProperty* AProperty) const { return AProperty && IsEqual(*AProperty); }

  // Through the storage AStorage gives for this property's name; nothing for nullptr.
  void LoadFromStorage(TkwCustomStorage* AStorage);
  // As LoadFromStorage, then the property (a list: its whole tree) is no longer modified.
  void SaveToStorage(TkwCustomStorage* AStorage);

 protected:
  virtual void DoLoadFromStorage(TkwCustomStorage& AStorage) = 0;
  virtual void DoSaveToStorage(TkwCustomStorage& AStorage) = 0;
  virtual std::u16string GetAsString() const = 0;

 private:
  friend class TkwProperties;

  std::u16string FName;
  bool FModified = false;
  TkwProperties* FParent = nullptr;
};

// The ordered children of a property list; owns them. Names are looked up ignoring case.
class TkwPropertyList : public TNamedList<TkwCustomProperty> {
 public:
  // nullptr when AIndex is out of range.
  TkwCustomProperty* GetProperty(int32_t AIndex) const { return Get(AIndex); }
};

// A property that holds an ordered set of uniquely named child properties, so that trees
// can be built. It owns its children.
class TkwProperties : public TkwCustomProperty {
 public:
  static constexpr std::u16string_view ClassName = u"TkwProperties";

  using TkwCustomProperty::TkwCustomProperty;

  std::u16string_view GetClassName() const override { return ClassName; }

  int32_t Count() const { return FList.Count(); }
  // The position of the child of that name, ignoring case; -1 when there is none.
  int32_t IndexOf(std::u16string_view AName) const { return FList.IndexOf(AName); }

  // The child of that name, ignoring case, or nullptr.
  virtual TkwCustomProperty* GetItems(std::u16string_view AName) const;
  // Takes AProperty in and returns it; nothing for nullptr. Raises EkwPropertyError, and
  // frees AProperty, when a child of that name exists.
  virtual TkwCustomProperty* Add(std::unique_ptr<TkwCustomProperty> AProperty);

  // Makes a property of class TProperty named AName and adds it.
  template <class TProperty>
  TProperty& AddNew(std::u16string_view AName) {
    auto property = std::make_unique<TProperty>(AName);
    TProperty& added = *property;
    Add(std::move(property));
    return added;
  }

  // Frees the child that has AProperty's name, when there is one, and marks the list
  // modified. AProperty may be that child.
  void Remove(const TkwCustomProperty* AProperty);
  // Frees all children; the list is no longer modified.
  void Clear();
  // Takes every child out of the list, in order, to the end of AInto, without freeing any;
  // the list is no longer modified.
  void ExtractAll(std::vector<std::unique_ptr<TkwCustomProperty>>& AInto);
  // nullptr when AIndex is out of range.
  TkwCustomProperty* GetPropertyByIndex(int32_t AIndex) const;

  // True when the list or any child, at any depth, is modified.
  bool Modified() const override;
  // False also clears every child's flag, at every depth; True sets the list's own flag.
  void SetModified(bool AValue) override;

  // Same name, class and number of children, and each child equal to the other list's
  // child of the same name.
  bool IsEqual(const TkwCustomProperty& AProperty) const override;

  auto begin() const { return FList.begin(); }
  auto end() const { return FList.end(); }

 protected:
  // Updates the children the storage names in place and adds the ones missing, made from
  // the class registry; children the storage does not name stay as they are. Raises
  // EkwPropertyError for a class the list cannot take there, and EReadError for lists
  // nested more than 64 deep and for a record that neither the storage nor the list can
  // name (the storage has no name and the list no child at that position).
  void DoLoadFromStorage(TkwCustomStorage& AStorage) override;
  void DoSaveToStorage(TkwCustomStorage& AStorage) override;
  // The children's texts in order, joined by ", ".
  std::u16string GetAsString() const override;

 private:
  friend class TkwCustomProperty;

  // Keeps the name index right when AChild, once named AOldName, was renamed.
  void ChildRenamed(const TkwCustomProperty& AChild, std::u16string_view AOldName);

  TkwPropertyList FList;
};

}  // namespace kw::properties
