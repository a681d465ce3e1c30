#include "metro/win32/ProcessImage.h"

#include <windows.h>

#include <psapi.h>

#include "metro/win32/ParentProcess.h"
#include "util/win32/UniqueHandle.h"

namespace kw::metro {

TProcessImage QueryProcessImage(uint32_t AProcessId) {
  TProcessImage image;
  image.ParentProcessId = QueryParentProcessId(AProcessId);
  // Query information, read memory, limited query: what the module name and the image
  // name need, and no more.
  constexpr DWORD Access = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_QUERY_LIMITED_INFORMATION;
  const unique_handle process(::OpenProcess(Access, FALSE, AProcessId));
  if (!process) return image;
  image.Handle = reinterpret_cast<uintptr_t>(process.Get());
  wchar_t buffer[MAX_PATH + 1] = {};
  ::SetLastError(0);
  const DWORD length = ::K32GetModuleFileNameExW(process.Get(), nullptr, buffer, MAX_PATH);
  if (length == 0 || ::GetLastError() != 0) {
    buffer[0] = L'\0';
    DWORD size = MAX_PATH;
    if (!::QueryFullProcessImageNameW(process.Get(), 0, buffer, &size)) buffer[0] = L'\0';
  }
  image.Path = reinterpret_cast<const char16_t*>(buffer);
  return image;
}

}  // namespace kw::metro
