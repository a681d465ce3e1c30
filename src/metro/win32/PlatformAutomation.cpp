#include "metro/win32/PlatformAutomation.h"

#include "trace/MetroTrace.h"
#include "metro/win32/MsaaAutomation.h"
#include "metro/win32/UiaAutomation.h"

namespace kw::metro {

std::shared_ptr<TAutomation> CreatePlatformAutomation() {
  HRESULT result = S_OK;
  if (auto automation = TUiaAutomation::Create(result)) {
    KW_METRO_TRACE(u"Automation backend: UI Automation");
    return automation;
  }
  // Only the automation object is tried: the flat UI Automation functions of some systems
  // (Wine among them) end the process instead of failing.
  KW_METRO_TRACE(u"Automation backend: MSAA and WinEvents (UI Automation not created: %1)",
                 static_cast<int64_t>(static_cast<uint32_t>(result)));
  return std::make_shared<TMsaaAutomation>();
}

}  // namespace kw::metro
