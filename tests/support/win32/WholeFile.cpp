#include "support/win32/WholeFile.h"

#include <windows.h>

#include "util/win32/UniqueHandle.h"

namespace kw::test {

std::string ReadWholeFile(const wchar_t* APath) {
  const unique_file file(::CreateFileW(APath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr));
  std::string bytes;
  if (!file) return bytes;
  char buffer[65536];
  DWORD read = 0;
  while (::ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr) && read > 0)
    bytes.append(buffer, read);
  return bytes;
}

}  // namespace kw::test
