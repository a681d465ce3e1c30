#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

#include "util/Exceptions.h"
#include "util/TextFormat.h"

namespace kw {

// Raises EOSError with the calling thread's last Win32 error; AOperation names the call.
[[noreturn]] inline void RaiseLastOSError(std::u16string_view AOperation) {
  throw EOSError(::GetLastError(), AOperation);
}

// Hands back what a Win32 call returned, or raises its last error when that value means
// failure: a null handle or pointer, FALSE, 0, or an owner of the invalid value (wrap a
// CreateFileW result in unique_file, so that INVALID_HANDLE_VALUE counts as failure).
//
//   FMapping = Win32Check(unique_handle(::CreateFileMappingW(...)), u"CreateFileMappingW");
template <class T>
T Win32Check(T AValue, std::u16string_view AOperation) {
  if (!AValue) RaiseLastOSError(AOperation);
  return AValue;
}

// An HRESULT as the system's documentation writes it: "0x" and eight upper-case hexadecimal
// digits (REGDB_E_CLASSNOTREG is 0x80040154).
inline std::u16string HResultText(HRESULT AResult) {
  return Format(u"0x%.8X", {static_cast<uint32_t>(AResult)});
}

}  // namespace kw
