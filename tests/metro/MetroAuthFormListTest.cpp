#include "metro/MetroAuthFormList.h"

#include <gtest/gtest.h>

#include "metro/CachedReader.h"
#include "metro/MetroTestSupport.h"

namespace kw::metro {
namespace {

class MetroAuthFormList : public testing::Test {
 protected:
  MetroAuthFormList()
      : FDesktop(test::LoadNamedScenario("two-password-boxes.json", 1)),
        FSession(FDesktop->CreateAutomation()),
        FList(FSession) {}

  std::shared_ptr<TMetroAuthForm> Form(const char* AWindow, const char* ALogin, const char* APassword) {
    auto form = TMetroAuthForm::Create(FSession, Element(AWindow));
    EXPECT_TRUE(form->Init(u"App", u"C:\\App.exe", Element(AWindow), Element(ALogin), Element(APassword)));
    return form;
  }
  TElement Element(const char* AKey, const TCacheRequest& ARequest = EventCacheRequest()) {
    return FDesktop->Element(*FSession, AKey, ARequest);
  }

  std::unique_ptr<TSimDesktop> FDesktop;
  std::shared_ptr<TAutomation> FSession;
  kw::metro::TMetroAuthFormList FList;
};

TEST_F(MetroAuthFormList, EntriesKeepTheOrderTheyWereAddedIn) {
  auto signup = Form("signup", "signup-email", "signup-password");
  auto bank = Form("bank", "bank-user", "bank-password");
  EXPECT_EQ(FList.AddAuthForm(signup), 0);
  EXPECT_EQ(FList.AddAuthForm(bank), 1);
  EXPECT_EQ(FList.Count(), 2);
  EXPECT_EQ(FList.GetAuthForms(1), bank);
  EXPECT_EQ(FList.GetAuthForms(2), nullptr);
  EXPECT_EQ(FList.GetAuthForms(-1), nullptr);
  EXPECT_EQ(FList.RemoveAuthForm(signup), 0);
  EXPECT_EQ(FList.RemoveAuthForm(signup), -1);
  EXPECT_EQ(FList.GetAuthForms(0), bank);
}

TEST_F(MetroAuthFormList, AFormIsFoundByItsElementThroughAnyHandleOfIt) {
  auto signup = Form("signup", "signup-email", "signup-password");
  auto bank = Form("bank", "bank-user", "bank-password");
  FList.AddAuthForm(signup);
  FList.AddAuthForm(bank);
  TCachedReader reader(*FSession);
  for (const TCacheRequest& request : {EventCacheRequest(), TCacheRequest()}) {
    SCOPED_TRACE(request.Empty() ? "a handle without a cache" : "a cached handle");
    EXPECT_EQ(FList.FindAuthForm(Element("bank", request)), bank);
    EXPECT_EQ(FList.FindAuthForm(reader, Element("bank", request)), bank);
    EXPECT_EQ(FList.FindAuthForm(Element("bank-user", request)), nullptr);
  }
  EXPECT_EQ(FList.FindAuthForm(TElement()), nullptr);
  bank->MarkDeleting();
  EXPECT_EQ(FList.FindAuthForm(Element("bank")), nullptr) << "being deleted, though still listed";
  EXPECT_EQ(FList.Count(), 2);
}

TEST_F(MetroAuthFormList, AFormIsFoundByItsIdentifierInAnyLetterCase) {
  auto bank = Form("bank", "bank-user", "bank-password");
  FList.AddAuthForm(bank);
  EXPECT_EQ(bank->GetID(), u"42.7");
  EXPECT_EQ(FList.FindAuthForm(u"42.7"), bank);
  EXPECT_EQ(FList.FindAuthForm(u"42.70"), nullptr);
  EXPECT_EQ(FList.FindAuthForm(u""), nullptr);

  // Identifiers of forms without runtime identifiers hold no letters, but the lookup ignores
  // case as the main process's may not.
  struct TLettered final : public IMetroAuthForm {
    bool Init(std::u16string_view, std::u16string_view, const TElement&, const TElement&,
              const TElement&) override {
      return true;
    }
    bool SetValues(std::u16string_view, std::u16string_view) override { return false; }
    bool Submit(bool) override { return false; }
    std::u16string GetID() override { return u"Form-A"; }
    std::u16string GetLink() override { return {}; }
    std::u16string GetName() override { return {}; }
    std::u16string GetLoginValue() override { return {}; }
    std::u16string GetPasswordValue() override { return {}; }
    TMetroAuthFormStates GetState() override { return State; }
    TElement GetFormElement() override { return nullptr; }
    TElement GetPasswordElement() override { return nullptr; }
    TElement GetLoginElement() override { return nullptr; }
    TFormScope GetScope() override { return {}; }
    void SetScope(const TFormScope&) override {}
    TRect GetPasswordControlRect() override { return {}; }
    bool Subscribe(const TCacheRequest&) override { return false; }
    bool Unsubscribe() override { return true; }
    void SetChooseLoginIfPasswordControlSelected(bool) override {}
    bool GetChooseLoginIfPasswordControlSelected() override { return false; }
    void MarkDeleting() override { State = {fsDeleting}; }
    void MarkRefreshing() override {}
    TMetroAuthFormStates State;
  };
  auto lettered = std::make_shared<TLettered>();
  FList.AddAuthForm(lettered);
  EXPECT_EQ(FList.FindAuthForm(u"fORM-a"), lettered);
  lettered->MarkDeleting();
  EXPECT_EQ(FList.FindAuthForm(u"Form-A"), nullptr);
}

}  // namespace
}  // namespace kw::metro
