#include "ProcessHandles.h"

#include <windows.h>

namespace kw::kwcore {

uint32_t OpenHandleCount() {
  DWORD count = 0;
  if (::GetProcessHandleCount(::GetCurrentProcess(), &count) && count != 0) return count;
  constexpr int FreeRunToStop = 1024;
  int freeRun = 0;
  for (uintptr_t value = 4; freeRun < FreeRunToStop; value += 4) {
    DWORD flags = 0;
    if (::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
      ++count;
      freeRun = 0;
    } else {
      ++freeRun;
    }
  }
  return count;
}

}  // namespace kw::kwcore
