#include "metro/win32/FakeUiaDesktop.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "metro/MetroTestSupport.h"
#include "metro/sim/SimScenario.h"

namespace kw::metro::test {

namespace {

// The scenario's application process (4242) becomes this one.
std::unique_ptr<TSimDesktop> LoadOwnProcessScenario(std::string_view AName) {
  std::ifstream file(ScenarioPath(AName), std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  std::string json = text.str();
  const std::string pid = std::to_string(TFakeUiaDesktop::ApplicationProcessId());
  for (size_t at = json.find("4242"); at != std::string::npos; at = json.find("4242", at + pid.size())) {
    json.replace(at, 4, pid);
  }
  return LoadScenario(json);
}

}  // namespace

uint32_t TFakeUiaDesktop::ApplicationProcessId() { return ::GetCurrentProcessId(); }

TFakeUiaDesktop::TFakeUiaDesktop(const std::function<void(TFakeUiAutomation&)>& APrepare,
                                 std::string_view AScenario)
    : FDesktop(LoadOwnProcessScenario(AScenario)),
      FSimSession(FDesktop->CreateAutomation()),
      FFake(std::make_unique<TFakeUiAutomation>(FSimSession)) {
  if (APrepare) APrepare(*FFake);
  FSession = std::make_shared<TUiaAutomation>(
      TComPtr<IUIAutomation>::Attach(static_cast<IUIAutomation*>(FFake->NewAutomation())));
  EXPECT_TRUE(TFakeUiAutomation::CountsAllocations()) << "run the program with OANOCACHE=1";
}

TFakeUiaDesktop::~TFakeUiaDesktop() {
  // What the session's own clean-up needs must work again.
  FFake->Heal();
  FSession.reset();
  FDesktop->WaitForEvents();
  EXPECT_EQ(FFake->Registrations(), 0u) << "registrations the session left behind";
  FFake.reset();
  FSimSession.reset();
  FDesktop.reset();
  EXPECT_EQ(TFakeUiAutomation::LiveObjects(), 0) << "COM objects of the fake still referenced";
  EXPECT_EQ(TFakeUiAutomation::LiveAllocations(), 0) << "BSTRs or arrays of the fake never freed";
}

TElement TFakeUiaDesktop::Element(std::string_view AKey, const TCacheRequest& ARequest) {
  auto* element =
      static_cast<IUIAutomationElement*>(FFake->NewElement(FDesktop->Element(*FSimSession, AKey, ARequest)));
  if (!element) return nullptr;
  TElement wrapped = FSession->Wrap(element);
  element->Release();
  return wrapped;
}

std::string TFakeUiaDesktop::KeyOf(const TElement& AElement) {
  return FDesktop->KeyOf(TFakeUiAutomation::SimElement(UiaElement(AElement)));
}

}  // namespace kw::metro::test
