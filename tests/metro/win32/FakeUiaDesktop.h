#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "metro/sim/SimDesktop.h"
#include "metro/win32/FakeUiAutomation.h"
#include "metro/win32/UiaAutomation.h"
#include "util/win32/UniqueHandle.h"

namespace kw::metro::test {

// The UI Automation backend over the fake automation object, serving a scripted desktop
// whose application windows belong to this process, so that the system can name their
// executable. When it goes it checks that nothing the fake handed out is still alive.
class TFakeUiaDesktop {
 public:
  // APrepare sees the fake before the session is made (to make its first calls fail).
  explicit TFakeUiaDesktop(const std::function<void(TFakeUiAutomation&)>& APrepare = {},
                           std::string_view AScenario = "plain-sign-in.json");
  ~TFakeUiaDesktop();

  TSimDesktop& Desktop() { return *FDesktop; }
  TFakeUiAutomation& Fake() { return *FFake; }
  const std::shared_ptr<TUiaAutomation>& Session() { return FSession; }
  // A handle of the backend for the scripted element AKey, as an event would give it.
  TElement Element(std::string_view AKey, const TCacheRequest& ARequest = {});
  // The scripted key of an element of the backend.
  std::string KeyOf(const TElement& AElement);
  // The process the scripted application windows belong to (this one).
  static uint32_t ApplicationProcessId();

 private:
  TComInitialization FCom{COINIT_MULTITHREADED};
  std::unique_ptr<TSimDesktop> FDesktop;
  std::shared_ptr<TAutomation> FSimSession;
  std::unique_ptr<TFakeUiAutomation> FFake;
  std::shared_ptr<TUiaAutomation> FSession;
};

}  // namespace kw::metro::test
