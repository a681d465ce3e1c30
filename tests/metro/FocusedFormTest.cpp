#include "metro/FocusedForm.h"

#include <gtest/gtest.h>

#include <span>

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

TEST(FocusedFormScope, AKnownFormIsLookedAtInItsContainerWhileThatHoldsItsPasswordBoxAlone) {
  const char* const secondBox = R"({"id": "second", "type": "Edit", "password": true, "value": ""})";
  struct Case {
    const char* What;
    const char* Parent;  // of a second password box; none for no such box
    const char* Focus;
    bool Known;
    std::u16string Count;
  };
  const Case cases[] = {
      {"the form as it was", nullptr, "login", true, u"..Len = 1"},
      {"a second box beside its own", "panel", "login", false, u"..Len = 2"},
      {"a second box elsewhere in the window, which has the focus", "window", "second", false, u"..Len = 2"},
      // The container still holds the form's box alone: the window's search is left out.
      {"a second box elsewhere in the window", "window", "login", true, u"..Len = 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    auto desktop = test::LoadNamedScenario("plain-sign-in.json", 1);
    auto session = desktop->CreateAutomation();
    TSessionCache cache;
    TMetroAnalyzator analyzator;
    TMetroAuthFormList list(session);
    auto check = [&](const char* AKey) {
      TCachedReader reader(*session, &cache);
      const TElement element = desktop->Element(*session, AKey, EventCacheRequest());
      reader.Adopt(element, EventCacheRequest());
      return CheckFocusedElement(reader, analyzator, list, session, element, {});
    };
    const TCheckedForm first = check("password");
    ASSERT_TRUE(first.AuthForm);
    EXPECT_EQ(desktop->KeyOf(first.AuthForm->GetScope().Container), "panel");
    EXPECT_EQ(desktop->KeyOf(first.AuthForm->GetScope().Window), "window");
    list.AddAuthForm(first.AuthForm);
    if (c.Parent) desktop->AddElement(c.Parent, ParseElementSpec(secondBox));
    kw::test::TCapturingTraceListener capture(u"Scope");
    const TCheckedForm again = check(c.Focus);
    EXPECT_EQ(again.AuthForm == first.AuthForm, c.Known);
    EXPECT_FALSE(again.IsNew);
    EXPECT_TRUE(test::ContainsInOrder(test::TraceLines(capture), {u"FindPasswordElement >>>", c.Count}))
        << test::Joined(test::TraceLines(capture));
  }
}

TEST(FocusedFormScope, TheContainersSearchGivesAndTracesWhatTheWindowsWould) {
  auto desktop = test::LoadNamedScenario("large-page.json", 1);
  auto session = desktop->CreateAutomation();
  TSessionCache cache;
  TMetroAnalyzator analyzator;
  TMetroAuthFormList list(session);
  {
    TCachedReader reader(*session, &cache);
    const TElement password = desktop->Element(*session, "password", EventCacheRequest());
    reader.Adopt(password, EventCacheRequest());
    list.AddAuthForm(CheckFocusedElement(reader, analyzator, list, session, password, {}).AuthForm);
  }
  struct TLook {
    TFormInfo Info;
    std::vector<std::u16string> Lines;
    uint64_t Work = 0;
  };
  auto look = [&](std::span<const TKnownForm> AKnown) {
    TLook result;
    const uint64_t before = desktop->ApplicationCalls();
    TCachedReader reader(*session, &cache);
    const TElement login = desktop->Element(*session, "login", EventCacheRequest());
    reader.Adopt(login, EventCacheRequest());
    kw::test::TCapturingTraceListener capture(u"Look");
    EXPECT_TRUE(analyzator.GetFormInfo(reader, login, result.Info, AKnown));
    result.Lines = test::TraceLines(capture);
    result.Work = desktop->ApplicationCalls() - before;
    return result;
  };
  const TLook window = look({});
  const TLook container = look(list.KnownForms());
  EXPECT_EQ(container.Lines, window.Lines);
  EXPECT_EQ(desktop->KeyOf(container.Info.PasswordControl), "password");
  EXPECT_EQ(desktop->KeyOf(container.Info.RootControl), "window");
  EXPECT_EQ(container.Info.Link, window.Info.Link);
  // The window holds about 10,000 elements, the form's container three.
  EXPECT_GT(window.Work, 10000u);
  EXPECT_LT(container.Work, 1000u);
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
