// The contract of the automation seam on the scripted desktop.
#include "metro/AutomationContract.h"
#include "metro/MetroTestSupport.h"

namespace kw::metro::test {
namespace {

class TSimContractDesktop final : public TContractDesktop {
 public:
  TSimContractDesktop()
      : FDesktop(LoadNamedScenario("plain-sign-in.json")), FSession(FDesktop->CreateAutomation()) {}
  TAutomation& Session() override { return *FSession; }
  TElement Element(std::string_view AKey, const TCacheRequest& ARequest) override {
    return FDesktop->Element(*FSession, AKey, ARequest);
  }
  void Focus(std::string_view AKey) override { FDesktop->Focus(AKey); }
  void Type(std::string_view AKey, std::u16string_view AText) override { FDesktop->Type(AKey, AText); }
  void Invoke(std::string_view AKey) override { FDesktop->Invoke(AKey); }
  void Close(std::string_view AKey) override { FDesktop->Close(AKey); }
  void WaitForEvents() override { FDesktop->WaitForEvents(); }
  std::string KeyOf(const TElement& AElement) override { return FDesktop->KeyOf(AElement); }
  std::u16string Value(std::string_view AKey) override { return FDesktop->Value(AKey); }
  uint32_t ApplicationProcessId() override { return 4242; }
  std::u16string ApplicationImage() override {
    return u"C:\\Program Files\\WindowsApps\\Contoso.Mail_1.0.0.0_x64__8wekyb3d8bbwe\\Mail.exe";
  }
  std::optional<uint32_t> ApplicationParentProcessId() override { return 1200; }

 private:
  std::unique_ptr<TSimDesktop> FDesktop;
  std::shared_ptr<TAutomation> FSession;
};

INSTANTIATE_TEST_SUITE_P(
    Sim, AutomationContract,
    testing::Values(TBackend{"sim", [] { return std::make_unique<TSimContractDesktop>(); }}),
    [](const testing::TestParamInfo<TBackend>& AInfo) { return std::string(AInfo.param.Name); });

}  // namespace
}  // namespace kw::metro::test
