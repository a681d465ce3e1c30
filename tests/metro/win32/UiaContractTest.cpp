// The contract of the automation seam on the UI Automation backend, over the fake automation
// object serving the scripted plain sign-in page.
#include "metro/AutomationContract.h"
#include "metro/win32/FakeUiaDesktop.h"
#include "util/FileLocations.h"

namespace kw::metro::test {
namespace {

class TUiaContractDesktop final : public TContractDesktop {
 public:
  TAutomation& Session() override { return *FDesktop.Session(); }
  TElement Element(std::string_view AKey, const TCacheRequest& ARequest) override {
    return FDesktop.Element(AKey, ARequest);
  }
  void Focus(std::string_view AKey) override { FDesktop.Desktop().Focus(AKey); }
  void Type(std::string_view AKey, std::u16string_view AText) override {
    FDesktop.Desktop().Type(AKey, AText);
  }
  void Invoke(std::string_view AKey) override { FDesktop.Desktop().Invoke(AKey); }
  void Close(std::string_view AKey) override { FDesktop.Desktop().Close(AKey); }
  void WaitForEvents() override { FDesktop.Desktop().WaitForEvents(); }
  std::string KeyOf(const TElement& AElement) override { return FDesktop.KeyOf(AElement); }
  std::u16string Value(std::string_view AKey) override { return FDesktop.Desktop().Value(AKey); }
  uint32_t ApplicationProcessId() override { return TFakeUiaDesktop::ApplicationProcessId(); }
  std::u16string ApplicationImage() override { return ExecutablePath(); }
  // The fake serves this process, which whoever ran the tests started.
  std::optional<uint32_t> ApplicationParentProcessId() override { return std::nullopt; }

 private:
  TFakeUiaDesktop FDesktop;
};

INSTANTIATE_TEST_SUITE_P(
    Uia, AutomationContract,
    testing::Values(TBackend{"uia", [] { return std::make_unique<TUiaContractDesktop>(); }}),
    [](const testing::TestParamInfo<TBackend>& AInfo) { return std::string(AInfo.param.Name); });

}  // namespace
}  // namespace kw::metro::test
