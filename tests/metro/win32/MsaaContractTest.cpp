// The contract of the automation seam on the accessibility backend, against the test sign-in
// application in a process of its own.
#include <map>

#include "metro/AutomationContract.h"
#include "metro/win32/MsaaAutomation.h"
#include "metro/win32/SignInAppProcess.h"
#include "util/win32/UniqueHandle.h"

namespace kw::metro::test {
namespace {

using namespace kw::signin;

const std::map<std::string, int, std::less<>>& ControlIds() {
  static const std::map<std::string, int, std::less<>> ids = {
      {"panel", IdPanel},       {"title", IdTitle},       {"login", IdLogin},
      {"password", IdPassword}, {"remember", IdRemember}, {"submit", IdSubmit},
  };
  return ids;
}

class TMsaaContractDesktop final : public TContractDesktop {
 public:
  // The session watches the application's process alone: other tests' windows may come
  // and go meanwhile.
  TMsaaContractDesktop() : FSession(std::make_shared<TMsaaAutomation>(FApplication.ProcessId())) {}

  TAutomation& Session() override { return *FSession; }
  TElement Element(std::string_view AKey, const TCacheRequest& ARequest) override {
    return FSession->ElementFromWindow(Window(AKey), ARequest);
  }
  void Focus(std::string_view AKey) override { FApplication.Focus(Id(AKey)); }
  void Type(std::string_view AKey, std::u16string_view AText) override { FApplication.Type(Id(AKey), AText); }
  void Invoke(std::string_view AKey) override { FApplication.Invoke(Id(AKey)); }
  void Close(std::string_view AKey) override {
    EXPECT_EQ(AKey, "window");
    FApplication.Close();
  }
  void WaitForEvents() override { EXPECT_TRUE(FSession->FlushEvents(kw::test::kTestDeadlineMs)); }
  std::string KeyOf(const TElement& AElement) override {
    const HWND window = MsaaElementWindow(AElement);
    if (window && window == FApplication.Window()) return "window";
    for (const auto& [key, id] : ControlIds()) {
      if (window && window == FApplication.Control(id)) return key;
    }
    return {};
  }
  std::u16string Value(std::string_view AKey) override { return FApplication.Value(Id(AKey)); }
  uint32_t ApplicationProcessId() override { return FApplication.ProcessId(); }
  std::u16string ApplicationImage() override { return TSignInAppProcess::ImagePath(); }
  // The test started it.
  std::optional<uint32_t> ApplicationParentProcessId() override { return ::GetCurrentProcessId(); }

 private:
  int Id(std::string_view AKey) {
    auto found = ControlIds().find(AKey);
    return found == ControlIds().end() ? 0 : found->second;
  }
  HWND Window(std::string_view AKey) {
    return AKey == "window" ? FApplication.Window() : FApplication.Control(Id(AKey));
  }

  // The client objects of the application are reached through COM.
  TComInitialization FCom{COINIT_MULTITHREADED};
  TSignInAppProcess FApplication;
  std::shared_ptr<TMsaaAutomation> FSession;
};

INSTANTIATE_TEST_SUITE_P(
    Msaa, AutomationContract,
    testing::Values(TBackend{"msaa", [] { return std::make_unique<TMsaaContractDesktop>(); }}),
    [](const testing::TestParamInfo<TBackend>& AInfo) { return std::string(AInfo.param.Name); });

}  // namespace
}  // namespace kw::metro::test
