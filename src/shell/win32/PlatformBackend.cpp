#include "shell/win32/PlatformBackend.h"

#include <objbase.h>

#include "metro/MetroTrace.h"
#include "metro/win32/PlatformAutomation.h"

namespace kw::shell {

bool TPlatformBackend::JoinApartment() {
  const HRESULT result = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (FAILED(result)) {
    KW_METRO_TRACE(u"CoInitializeEx(COINIT_MULTITHREADED) failed: %1",
                   static_cast<int64_t>(static_cast<uint32_t>(result)));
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

std::shared_ptr<metro::TAutomation> TPlatformBackend::CreateAutomationSession() {
  return metro::CreatePlatformAutomation();
}

}  // namespace kw::shell
