#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "transport/CatalogMembers.h"
#include "util/Exceptions.h"
#include "util/RegisteredSingleton.h"

// The two catalog messages that act around their own dispatch: a browser's submit, which
// hides the virtual keyboard first and may have to wait for the password assistant, and
// the Internet Explorer prompt, which waits for it too.
namespace kw::transport {

// What those messages need of the desktop. The Windows program names its class when the
// catalog starts; without a class, dispatching them raises.
class TCatalogDesktop {
 public:
  virtual ~TCatalogDesktop() = default;

  // The top-level application window that AWindow belongs to, through its parents and
  // owners; 0 when there is none.
  virtual uint32_t ApplicationWindowOf(uint32_t AWindow) = 0;
  virtual bool IsVirtualKeyboardShowed() = 0;
  // Asks AWindow to hide the virtual keyboard's balloon.
  virtual void HideVirtualKeyboardBalloon(uint32_t AWindow) = 0;
  // Waits, processing the calling thread's window messages, until the password assistant
  // has closed; false when the wait ended otherwise (its bound ran out, the thread was
  // asked to quit, or there was nothing to wait on).
  virtual bool WaitForPasswordAssistantClosed() = 0;
};

TRegisteredSingleton<TCatalogDesktop, Exception>& CatalogDesktop();

// TkwmWebBrowserBeforeSubmit.
class TBeforeSubmitMessage : public TCatalogMessage {
 public:
  // Not on the wire: the application window of "BrowserWnd", found before the dispatch
  // unless already set.
  uint32_t ApplicationWindow() const { return FApplicationWindow; }
  void SetApplicationWindow(uint32_t AValue) { FApplicationWindow = AValue; }
  // Not on the wire: what the main process's before-submit manager holds once the password
  // assistant has closed.
  const std::u16string& BeforeSubmitManagerXml() const { return FBeforeSubmitManagerXml; }
  void SetBeforeSubmitManagerXml(std::u16string_view AValue) { FBeforeSubmitManagerXml = AValue; }

  // Hides the virtual keyboard of the application window before the submit is reported.
  void BeforeDispatch(TtsCustomDispatcher& ADispatcher) override;
  // When the reply's "Action" asks to wait for the password assistant: waits, then asks
  // the main process for the before-submit manager's text through the same dispatcher and
  // keeps it when it is not empty. A failed request keeps the text as it was.
  void AfterDispatch(TtsCustomDispatcher& ADispatcher) override;

 protected:
  using TCatalogMessage::TCatalogMessage;

 private:
  uint32_t FApplicationWindow = 0;
  std::u16string FBeforeSubmitManagerXml;
};

// TkwmBeforeSubmitIEPromptWindow.
class TIEPromptWindowMessage : public TCatalogMessage {
 public:
  // Waits for the password assistant when the reply says it is showing.
  void AfterDispatch(TtsCustomDispatcher& ADispatcher) override;

 protected:
  using TCatalogMessage::TCatalogMessage;
};

}  // namespace kw::transport
