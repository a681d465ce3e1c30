#pragma once

#include <string>

namespace kw::test {

// The bytes of the file, as far as it is written while it is read; empty when it cannot be
// opened.
std::string ReadWholeFile(const wchar_t* APath);

}  // namespace kw::test
