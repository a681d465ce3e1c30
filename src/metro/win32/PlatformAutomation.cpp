#include "metro/win32/PlatformAutomation.h"

#include "metro/win32/MsaaAutomation.h"
#include "metro/win32/UiaAutomation.h"
#include "trace/MetroTrace.h"
#include "util/win32/Win32Error.h"

namespace kw::metro {

std::shared_ptr<TAutomation> CreatePlatformAutomation(TBoundedCalls::TSettings ACalls) {
  HRESULT result = S_OK;
  if (auto automation = TUiaAutomation::Create(result, ACalls)) {
    KW_METRO_TRACE(u"Automation backend: UI Automation");
    return automation;
  }
  // Only the automation object is tried: the flat UI Automation functions of some systems
  // (Wine among them) end the process instead of failing. A system without a UI Automation
  // client is one the accessibility backend is made for, not a failure.
  KW_METRO_TRACE(
      u"Automation backend: MSAA and WinEvents, as this system offers no UI Automation client (%1)",
      HResultText(result));
  return std::make_shared<TMsaaAutomation>(0, std::move(ACalls));
}

}  // namespace kw::metro
