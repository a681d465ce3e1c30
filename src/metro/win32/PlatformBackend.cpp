#include "metro/win32/PlatformBackend.h"

#include <objbase.h>

#include "metro/win32/PlatformAutomation.h"
#include "trace/MetroTrace.h"
#include "util/win32/Win32Error.h"

namespace kw::metro {

bool TPlatformBackend::JoinApartment() {
  const HRESULT result = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (FAILED(result)) {
    KW_METRO_TRACE(u"CoInitializeEx(COINIT_MULTITHREADED) failed: %1", HResultText(result));
    return false;
  }
  ++FJoins;
  return true;
}

void TPlatformBackend::LeaveApartment() {
  if (FJoins == 0) return;
  --FJoins;
  ::CoUninitialize();
}

std::shared_ptr<TAutomation> TPlatformBackend::CreateAutomationSession() {
  TBoundedCalls::TSettings calls;
  calls.Interruption = FInterruption;
  return CreatePlatformAutomation(std::move(calls));
}

}  // namespace kw::metro
