#include "util/NamedList.h"

namespace kw {

size_t TSameTextHash::operator()(std::u16string_view AName) const noexcept {
  // FNV-1a over the lower-case units, so that names equal ignoring case hash alike.
  uint64_t hash = 14695981039346656037u;
  for (char16_t unit : AName) {
    hash = (hash ^ LowerCaseChar(unit)) * 1099511628211u;
  }
  return static_cast<size_t>(hash);
}

}  // namespace kw
