#include "metro/FocusedForm.h"

#include <gtest/gtest.h>

#include "metro/CachedReader.h"
#include "metro/MetroTestSupport.h"
#include "metro/sim/SimScenario.h"

namespace kw::metro {
namespace {

TEST(MetroStyleWindow, StaysOnTopAndCanBeNeitherMaximisedNorMinimised) {
  struct Case {
    const char* Window;
    bool Result;
    std::vector<std::u16string> Lines;
  };
  const Case cases[] = {
      {R"("window": {"topmost": true, "canMaximize": false, "canMinimize": false})",
       true,
       {u"IsMetroStyleApps: True"}},
      {R"("window": {"topmost": false, "canMaximize": false, "canMinimize": false})",
       false,
       {u"IsMetroStyleApps: False"}},
      {R"("window": {"topmost": true, "canMaximize": true, "canMinimize": false})",
       false,
       {u"IsMetroStyleApps: False"}},
      {R"("window": {"topmost": true, "canMaximize": false, "canMinimize": true})",
       false,
       {u"IsMetroStyleApps: False"}},
      // No Window pattern: nothing traced.
      {R"("name": "plain")", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Window);
    auto desktop = LoadScenario(std::string(R"({"desktop": {"children": [{"id": "w", "type": "Window", )") +
                                c.Window + R"(, "children": [{"id": "box", "type": "Edit"}]}]}})");
    auto session = desktop->CreateAutomation();
    for (bool cached : {false, true}) {
      TCachedReader cachedReader(*session);
      TLiveReader live(*session);
      TElementReader& reader = cached ? static_cast<TElementReader&>(cachedReader) : live;
      kw::test::TCapturingTraceListener capture(u"Metro");
      EXPECT_EQ(IsMetroStyleApps(reader, desktop->Element(*session, "box")), c.Result);
      EXPECT_EQ(test::TraceLines(capture), c.Lines);
    }
  }
  // Outside any window.
  auto desktop = test::LoadNamedScenario("plain-sign-in.json");
  auto session = desktop->CreateAutomation();
  TLiveReader reader(*session);
  EXPECT_FALSE(IsMetroStyleApps(reader, desktop->Element(*session, "search")));
}

class FocusedForm : public testing::Test {
 protected:
  explicit FocusedForm(const char* AScenario = "plain-sign-in.json")
      : FDesktop(test::LoadNamedScenario(AScenario, 1)),
        FSession(FDesktop->CreateAutomation()),
        FList(FSession) {}

  TCheckedForm Check(const char* AKey) {
    TCachedReader reader(*FSession, &FCache);
    const TElement element = FDesktop->Element(*FSession, AKey, EventCacheRequest());
    reader.Adopt(element, EventCacheRequest());
    return CheckFocusedElement(reader, FAnalyzator, FList, FSession, element, {});
  }

  std::unique_ptr<TSimDesktop> FDesktop;
  std::shared_ptr<TAutomation> FSession;
  TSessionCache FCache;
  TMetroAnalyzator FAnalyzator;
  TMetroAuthFormList FList;
};

TEST_F(FocusedForm, AFormIsMadeOnceAndKnownAfterwards) {
  const TCheckedForm first = Check("login");
  ASSERT_TRUE(first.AuthForm);
  EXPECT_TRUE(first.IsNew);
  EXPECT_EQ(first.AuthForm->GetState(), TMetroAuthFormStates{fsSubscribing});
  EXPECT_EQ(FDesktop->KeyOf(first.AuthForm->GetPasswordElement()), "password");
  EXPECT_EQ(FList.Count(), 0) << "the hub adds it";
  FList.AddAuthForm(first.AuthForm);

  kw::test::TCapturingTraceListener capture(u"Known");
  const TCheckedForm again = Check("submit");
  EXPECT_EQ(again.AuthForm, first.AuthForm);
  EXPECT_FALSE(again.IsNew);
  EXPECT_TRUE(
      test::ContainsInOrder(test::TraceLines(capture),
                            {u" --------------------------- IsChecked --------------------------- ",
                             u"FormID: 42.2, Link: [C:\\Program "
                             u"Files\\WindowsApps\\Contoso.Mail_1.0.0.0_x64__8wekyb3d8bbwe\\Mail.exe]"}));
  EXPECT_EQ(again.AuthForm->GetState(), TMetroAuthFormStates{fsSubscribing})
      << "its password box is the same";
}

TEST_F(FocusedForm, AKnownFormWhosePasswordBoxWasReplacedIsMarkedForAnalysis) {
  const TCheckedForm first = Check("password");
  FList.AddAuthForm(first.AuthForm);
  ASSERT_TRUE(first.AuthForm->Subscribe(EventCacheRequest()));
  FDesktop->Replace("password", ParseElementSpec(R"({"id": "password", "type": "Edit", "password": true,
                                                      "rect": [433, 350, 933, 382], "value": ""})"));
  const TCheckedForm again = Check("login");
  EXPECT_EQ(again.AuthForm, first.AuthForm);
  EXPECT_EQ(again.AuthForm->GetState(), TMetroAuthFormStates{fsRefreshing});
  first.AuthForm->Unsubscribe();
}

TEST_F(FocusedForm, NothingIsFoundOutsideAForm) {
  kw::test::TCapturingTraceListener capture(u"Nothing");
  const TCheckedForm none = Check("search");
  EXPECT_FALSE(none.AuthForm);
  EXPECT_FALSE(none.IsNew);
  EXPECT_TRUE(test::ContainsInOrder(test::TraceLines(capture),
                                    {u"not Analizator.GetFormInfo", u"not Analizator.Analyze"}));
}

class FocusedFormOfBlanks : public FocusedForm {
 protected:
  FocusedFormOfBlanks() : FocusedForm("plain-sign-in.json") {
    // A page whose address is blanks: the analysis finds a Link, the form cannot keep it.
    FDesktop->AddElement({},
                         ParseElementSpec(R"({"id": "fx", "type": "Window", "className": "MozillaWindowClass",
        "processId": 77, "children": [{"id": "doc", "type": "Document", "name": "Blank", "value": "   ", "children": [
          {"id": "fx-login", "type": "Edit", "value": ""}, {"id": "fx-password", "type": "Edit", "password": true,
           "value": ""}]}]})"));
  }
};

TEST_F(FocusedFormOfBlanks, AFormWhoseInitFailedIsNeitherMadeNorAnnounced) {
  kw::test::TCapturingTraceListener capture(u"Blanks");
  const TCheckedForm none = Check("fx-password");
  EXPECT_FALSE(none.AuthForm);
  EXPECT_FALSE(none.IsNew);
  EXPECT_TRUE(test::ContainsInOrder(test::TraceLines(capture), {u"--- Link: [   ]", u"not AuthForm.Init"}));
}

}  // namespace
}  // namespace kw::metro
