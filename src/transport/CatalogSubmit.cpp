#include "transport/CatalogSubmit.h"

#include <exception>

#include "transport/CatalogClasses.h"

namespace kw::transport {

TRegisteredSingleton<TCatalogDesktop, Exception>& CatalogDesktop() {
  static TRegisteredSingleton<TCatalogDesktop, Exception> desktop(u"CatalogDesktop class not specified");
  return desktop;
}

void TBeforeSubmitMessage::BeforeDispatch(TtsCustomDispatcher&) {
  TCatalogDesktop& desktop = CatalogDesktop().Instance();
  if (FApplicationWindow == 0) FApplicationWindow = desktop.ApplicationWindowOf(GetDWORD(u"BrowserWnd"));
  if (FApplicationWindow != 0 && desktop.IsVirtualKeyboardShowed()) {
    desktop.HideVirtualKeyboardBalloon(FApplicationWindow);
  }
}

void TBeforeSubmitMessage::AfterDispatch(TtsCustomDispatcher& ADispatcher) {
  if (GetEnum<TkwmBeforeSubmitAction>(u"Action") != TkwmBeforeSubmitAction::bsaWaitForPasswordAssistant)
    return;
  // Only once the assistant has closed does the manager hold what it collected.
  if (!CatalogDesktop().Instance().WaitForPasswordAssistantClosed()) return;
  try {
    TkwmGetBeforeSubmitManagerXml request;
    if (ADispatcher.Dispatch(&request) && !request.GetString(u"Xml").empty()) {
      FBeforeSubmitManagerXml = request.GetString(u"Xml");
    }
  } catch (const std::exception&) {
    // A failed request is passed over like one that reports failure; this runs on the
    // submit's own error path too, whose error must reach the caller instead.
  }
}

void TIEPromptWindowMessage::AfterDispatch(TtsCustomDispatcher&) {
  if (GetBoolean(u"PasswordAssistantShowed")) CatalogDesktop().Instance().WaitForPasswordAssistantClosed();
}

}  // namespace kw::transport
