#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "util/TextConversion.h"

namespace kw {

// Hashes and compares names ignoring letter case, as SameText does, for finding a name in
// an index without folding it into a new string first.
struct TSameTextHash {
  using is_transparent = void;
  size_t operator()(std::u16string_view AName) const noexcept;
};

struct TSameTextEqual {
  using is_transparent = void;
  bool operator()(std::u16string_view ALeft, std::u16string_view ARight) const noexcept {
    return SameText(ALeft, ARight);
  }
};

// An ordered list of named items it owns (anything with Name()), found by name ignoring
// letter case; where names repeat, the first in order is found. Short lists are searched
// directly. Longer ones, as input from outside can make them, are also indexed by name,
// so that finding a name costs the same however long the list: loading a list, which looks
// up every name it reads, stays linear.
template <class TItem>
class TNamedList {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // nullptr when AIndex is out of range.
  TItem* Get(int32_t AIndex) const {
    return AIndex >= 0 && AIndex < Count() ? FItems[static_cast<size_t>(AIndex)].get() : nullptr;
  }
  // -1 when no item has that name.
  int32_t IndexOf(std::u16string_view AName) const;

  void Add(std::unique_ptr<TItem> AItem);
  void Delete(int32_t AIndex);
  void Clear() noexcept;
  // Moves every item, in order, to the end of AInto and leaves the list empty.
  void MoveAllTo(std::vector<std::unique_ptr<TItem>>& AInto);
  // The item at AIndex, which was named AOldName, has a new name.
  void Renamed(int32_t AIndex, std::u16string_view AOldName);

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  // Lists this long and longer keep the index.
  static constexpr size_t IndexedCount = 16;

  bool Indexed() const { return FItems.size() >= IndexedCount; }
  // The first position at AFrom or later of an item named AName, or -1.
  int32_t Search(std::u16string_view AName, size_t AFrom = 0) const;
  // Points AEntry at the first position from AFrom on that has its name, or drops it.
  template <class TEntry>
  void MoveOn(TEntry AEntry, size_t AFrom);

  std::vector<std::unique_ptr<TItem>> FItems;
  // The first position of each name, held while the list is Indexed(), empty otherwise.
  std::unordered_map<std::u16string, int32_t, TSameTextHash, TSameTextEqual> FIndex;
};

template <class TItem>
int32_t TNamedList<TItem>::Search(std::u16string_view AName, size_t AFrom) const {
  for (size_t i = AFrom; i < FItems.size(); ++i) {
    if (SameText(FItems[i]->Name(), AName)) return static_cast<int32_t>(i);
  }
  return -1;
}

template <class TItem>
int32_t TNamedList<TItem>::IndexOf(std::u16string_view AName) const {
  if (!Indexed()) return Search(AName);
  const auto found = FIndex.find(AName);
  return found == FIndex.end() ? -1 : found->second;
}

template <class TItem>
void TNamedList<TItem>::Add(std::unique_ptr<TItem> AItem) {
  // Most lists hold a handful of items: one allocation instead of several.
  if (FItems.empty()) FItems.reserve(8);
  FItems.push_back(std::move(AItem));
  if (FItems.size() == IndexedCount) {
    FIndex.reserve(IndexedCount * 2);
    for (size_t i = 0; i < FItems.size(); ++i) FIndex.emplace(FItems[i]->Name(), static_cast<int32_t>(i));
  } else if (Indexed()) {
    // An earlier item of the same name stays the one found.
    FIndex.emplace(FItems.back()->Name(), Count() - 1);
  }
}

template <class TItem>
template <class TEntry>
void TNamedList<TItem>::MoveOn(TEntry AEntry, size_t AFrom) {
  const int32_t next = Search(AEntry->first, AFrom);
  if (next < 0) {
    FIndex.erase(AEntry);
  } else {
    AEntry->second = next;
  }
}

template <class TItem>
void TNamedList<TItem>::Delete(int32_t AIndex) {
  const auto index = static_cast<size_t>(AIndex);
  if (FItems.size() - 1 < IndexedCount) {
    FItems.erase(FItems.begin() + AIndex);
    FIndex.clear();
    return;
  }
  const auto entry = FIndex.find(FItems[index]->Name());
  const bool first = entry != FIndex.end() && entry->second == AIndex;
  FItems.erase(FItems.begin() + AIndex);
  for (auto& [name, position] : FIndex) {
    if (position > AIndex) --position;
  }
  // The items after the deleted one moved up into its place.
  if (first) MoveOn(entry, index);
}

template <class TItem>
void TNamedList<TItem>::Clear() noexcept {
  FItems.clear();
  FIndex.clear();
}

template <class TItem>
void TNamedList<TItem>::MoveAllTo(std::vector<std::unique_ptr<TItem>>& AInto) {
  for (auto& item : FItems) AInto.push_back(std::move(item));
  Clear();
}

template <class TItem>
void TNamedList<TItem>::Renamed(int32_t AIndex, std::u16string_view AOldName) {
  if (!Indexed()) return;
  const auto old = FIndex.find(AOldName);
  if (old != FIndex.end() && old->second == AIndex) MoveOn(old, static_cast<size_t>(AIndex) + 1);
  const auto [entry, added] = FIndex.emplace(FItems[static_cast<size_t>(AIndex)]->Name(), AIndex);
  if (!added && entry->second > AIndex) entry->second = AIndex;
}

}  // namespace kw
