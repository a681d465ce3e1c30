#pragma once

#include <string>
#include <string_view>

namespace kw::shell {

// Values from the string table of a module's version resource.
struct TVersionStrings {
  std::u16string ProductName;
  std::u16string InternalName;
};

// Reads the strings of AFileName's version resource in its first listed language; a file
// without a version resource, or without one of the values, gives empty strings.
TVersionStrings ReadVersionStrings(std::u16string_view AFileName);

}  // namespace kw::shell
