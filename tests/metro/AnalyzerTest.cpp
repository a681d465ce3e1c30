#include <gtest/gtest.h>

#include "metro/AnalyzerCases.h"
#include "metro/CachedReader.h"
#include "metro/MetroAnalyzator.h"
#include "metro/MetroTestSupport.h"

namespace kw::metro {
namespace {

using test::AnalyzerCases;
using test::Narrow;
using test::TraceLines;

struct TAnalyzed {
  bool Found = false;
  std::string Root, Password, Login;
  std::u16string Name, Link;
  std::vector<std::u16string> Lines;
  uint64_t Calls = 0;
};

// Analyses the focused element as an event would hand it over: with the event's cache for
// the cached reader, without one for the live reader.
TAnalyzed Analyze(TSimDesktop& ADesktop, const char* AFocus, bool ACached) {
  auto automation = ADesktop.CreateAutomation();
  TSessionCache session;
  TCachedReader cached(*automation, &session);
  TLiveReader live(*automation);
  TElementReader& reader = ACached ? static_cast<TElementReader&>(cached) : live;
  const TElement focused =
      ADesktop.Element(*automation, AFocus, ACached ? EventCacheRequest() : TCacheRequest());
  cached.Adopt(focused, EventCacheRequest());

  kw::test::TCapturingTraceListener capture(u"Analyzer");
  TMetroAnalyzator analyzator;
  TAnalysis analysis;
  TAnalyzed result;
  result.Found = analyzator.Analyze(reader, focused, analysis);
  result.Lines = TraceLines(capture);
  result.Calls = automation->Calls().Total();
  if (result.Found) {
    result.Root = ADesktop.KeyOf(analysis.RootControl);
    result.Password = ADesktop.KeyOf(analysis.Password);
    result.Login = ADesktop.KeyOf(analysis.Login);
    result.Name = analysis.Name;
    result.Link = analysis.Link;
  }
  return result;
}

TEST(Analyzer, EveryScenarioGivesItsFormOnBothPaths) {
  for (const auto& c : AnalyzerCases()) {
    SCOPED_TRACE(std::string(c.Scenario) + ": focus on " + c.Focus);
    auto desktop = test::LoadNamedScenario(c.Scenario);
    const TAnalyzed live = Analyze(*desktop, c.Focus, false);
    const TAnalyzed cached = Analyze(*desktop, c.Focus, true);
    for (const TAnalyzed* result : {&live, &cached}) {
      SCOPED_TRACE(result == &live ? "live reader" : "cached reader");
      EXPECT_EQ(result->Found, *c.Root != 0);
      EXPECT_EQ(result->Root, c.Root);
      EXPECT_EQ(result->Password, c.Password);
      EXPECT_EQ(result->Login, c.Login);
      EXPECT_EQ(Narrow(result->Name), Narrow(c.Name));
      EXPECT_EQ(Narrow(result->Link), Narrow(c.Link));
      EXPECT_TRUE(test::ContainsInOrder(result->Lines, c.Lines)) << test::Joined(result->Lines);
    }
    // The same analysis, line for line, whichever way the desktop was read.
    EXPECT_EQ(live.Lines, cached.Lines);
    EXPECT_LT(cached.Calls, live.Calls);
  }
}

TEST(Analyzer, APlainSignInPageTracesEveryStep) {
  auto desktop = test::LoadNamedScenario("plain-sign-in.json");
  const std::u16string exe =
      u"C:\\Program Files\\WindowsApps\\Contoso.Mail_1.0.0.0_x64__8wekyb3d8bbwe\\Mail.exe";
  const std::vector<std::u16string> expected = {
      u"MetroAnalyzator.Analyze BEGIN >>>",
      u"GetFormInfo >>>",
      u"RootControl - ElementInfo: ID: 42.2, Name: [Contoso Mail]",
      u"FindPasswordElement >>>",
      u"..Len = 1",
      u"Result: [Password] (42.6)",
      u"FindPasswordElement <<<",
      u"RootControl:  - ElementInfo: ID: 42.2, Name: [Contoso Mail]",
      u"hProcess: 256",
      u" --- not isWebAccount --- ",
      u"PID: 4242",
      u"Name: [Contoso Mail], Link: [" + exe + u"]",
      u"GetFormInfo <<<",
      u" --- TrySearchFormControls >>> ",
      u" -------------------------------",
      u"ParentControl:  - ElementInfo: ID: 42.3, Name: [Sign in]",
      u" -------------------------------",
      u"FindPasswordElement >>>",
      u"..Len = 1",
      u"Result: [Password] (42.6)",
      u"FindPasswordElement <<<",
      u"Password: [Password] (ID:42.6)",
      u"FindLoginControl >>>",
      u"SelectedItems Count: 1",
      u"FindLoginControl <<<",
      u"Login: [Email address] (ID:42.5)",
      u" --- TrySearchFormControls <<< ",
      u"MetroAnalyzator.Analyze END <<<",
      u" ------------------- Analyze Result -------------------",
      u"--- Name: [Contoso Mail]",
      u"--- Link: [" + exe + u"]",
      u"--- RootControl: >>>  - ElementInfo: ID: 42.2, Name: [Contoso Mail]",
      u"--- Login: >>>  - ElementInfo: ID: 42.5, Name: [Email address]",
      u"--- Password: >>>  - ElementInfo: ID: 42.6, Name: [Password]",
      u" ------------------------------------------------------",
  };
  EXPECT_EQ(Analyze(*desktop, "login", false).Lines, expected);
}

// A call of ACall on the element AKey that fails once, after AAfter such calls succeeded.
TSimFault FailingOnce(TAutomationCall ACall, const char* AKey, int AAfter = 0) {
  TSimFault fault;
  fault.Call = ACall;
  fault.Key = AKey;
  fault.Times = 1;
  fault.After = AAfter;
  return fault;
}

TEST(Analyzer, AFailingCallCountsAsNotFoundAndEveryStepStillWritesItsClosingLine) {
  struct Case {
    const char* Name;
    TSimFault Fault;
    bool Found;
    std::vector<std::u16string> Lines;
  };
  const Case cases[] = {
      {"the password search fails",
       FailingOnce(TAutomationCall::FindAll, "window"),
       false,
       {u"FindPasswordElement >>>", u"Password is not found >>> Exit", u"FindPasswordElement <<<",
        u"APasswordControl = nil", u"Name: [], Link: []", u"GetFormInfo <<<", u"not GetFormInfo ",
        u"MetroAnalyzator.Analyze END <<<"}},
      // The panel's login search fails: the next container, the window, holds both boxes too.
      {"the login search fails",
       FailingOnce(TAutomationCall::FindAll, "panel", 1),
       true,
       {u"FindLoginControl >>>", u"... FindAll <> S_OK >>> Exit", u"FindLoginControl <<<", u"Login = nil",
        u" --- TrySearchFormControls <<< ", u"ParentControl:  - ElementInfo: ID: 42.2, Name: [Contoso Mail]",
        u"Login: [Email address] (ID:42.5)", u"MetroAnalyzator.Analyze END <<<"}},
      {"the process cannot be asked",
       FailingOnce(TAutomationCall::OpenProcessImage, ""),
       false,
       {u" --- not isWebAccount --- ", u"PID: 4242", u"GetFormInfo <<<", u"not GetFormInfo "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto desktop = test::LoadNamedScenario("plain-sign-in.json");
    desktop->AddFault(c.Fault);
    const TAnalyzed result = Analyze(*desktop, "password", false);
    EXPECT_EQ(result.Found, c.Found);
    EXPECT_TRUE(test::ContainsInOrder(result.Lines, c.Lines)) << test::Joined(result.Lines);
    EXPECT_EQ(result.Lines.back(), u" ------------------------------------------------------");
  }
}

TEST(Analyzer, SearchesNeverCarryTheBoxesTexts) {
  // A search over a page returns its password boxes too; their values stay in the other process.
  EXPECT_FALSE(ElementCacheRequest().Contains(TPropertyId::ValueValue));
  EXPECT_FALSE(EventCacheRequest().Contains(TPropertyId::ValueValue));
  EXPECT_FALSE(EventCacheRequest().Contains(TPropertyId::LegacyIAccessibleValue));
  // Nor does the step to a first child, which may be a box.
  auto desktop = test::LoadNamedScenario("web-content.json");
  auto automation = desktop->CreateAutomation();
  TCachedReader reader(*automation);
  const TElement child = reader.GetFirstChildElement(desktop->Element(*automation, "ie3-server"));
  ASSERT_EQ(desktop->KeyOf(child), "ie3-password");
  EXPECT_EQ(child->GetCachedPropertyValue(TPropertyId::ValueValue), std::nullopt);
  EXPECT_EQ(child->GetCachedPropertyValue(TPropertyId::LegacyIAccessibleValue), std::nullopt);
  EXPECT_EQ(ValueAs<bool>(child->GetCachedPropertyValue(TPropertyId::IsPassword)), true);
}

}  // namespace
}  // namespace kw::metro
