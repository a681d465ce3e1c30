#include "metro/AutomationHelpers.h"

#include <gtest/gtest.h>

#include "metro/CachedReader.h"
#include "metro/MetroTestSupport.h"
#include "metro/sim/SimScenario.h"

namespace kw::metro {
namespace {

// A small page: a browser-like window, its server pane, a document and a form.
std::unique_ptr<TSimDesktop> Page() {
  return LoadScenario(R"({"desktop": {"children": [
      {"id": "window", "type": "Window", "name": "Browser", "className": "IEFrame", "children": [
        {"id": "server", "type": "Pane", "className": "Internet Explorer_Server", "children": [
          {"id": "document", "type": "Document", "name": "Page", "legacyValue": "https://contoso.example/", "children": [
            {"id": "box", "type": "Edit", "name": "Box", "value": "typed"},
            {"id": "plain", "type": "Text", "name": "Label", "runtimeId": [7, -1, 3]},
            {"id": "unknown", "type": "Text", "runtimeId": null, "legacyValue": null},
            {"id": "locked", "type": "Edit", "value": {"text": "", "readOnly": true}},
            {"id": "stubborn", "type": "Edit", "value": {"text": "", "refuses": true}}]}]}]}]}})");
}

TEST(AutomationHelpers, FindParentByClassNameGivesTheMatchAndTheStepBelowIt) {
  struct Case {
    const char* Start;
    std::u16string ClassName;
    const char* Found;
    const char* Below;
  };
  const Case cases[] = {
      {"box", u"Internet Explorer_Server", "server", "document"},
      {"box", u"internet explorer_server", "server", "document"},
      {"server", u"Internet Explorer_Server", "server", ""},
      {"box", u"IEFrame", "window", "server"},
      {"box", u"MozillaWindowClass", "", ""},
  };
  auto desktop = Page();
  auto session = desktop->CreateAutomation();
  TLiveReader reader(*session);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Start) + " " + test::Narrow(c.ClassName));
    const auto match = FindParentByClassName(reader, desktop->Element(*session, c.Start), c.ClassName);
    EXPECT_EQ(desktop->KeyOf(match.Element), c.Found);
    EXPECT_EQ(desktop->KeyOf(match.Below), c.Below);
    EXPECT_EQ(match.Element == nullptr, *c.Found == 0);
    EXPECT_EQ(match.Below == nullptr, *c.Below == 0);
  }
}

TEST(AutomationHelpers, FindParentByControlTypeStartsAtTheElementItself) {
  auto desktop = Page();
  auto session = desktop->CreateAutomation();
  TLiveReader reader(*session);
  const TElement box = desktop->Element(*session, "box");
  EXPECT_EQ(desktop->KeyOf(FindParentByControlType(reader, box, TControlTypeId::Edit)), "box");
  EXPECT_EQ(desktop->KeyOf(FindParentByControlType(reader, box, TControlTypeId::Document)), "document");
  EXPECT_EQ(desktop->KeyOf(FindParentByControlType(reader, box, TControlTypeId::Window)), "window");
  EXPECT_EQ(FindParentByControlType(reader, box, TControlTypeId::Button), nullptr);
  EXPECT_EQ(FindParentByControlType(reader, nullptr, TControlTypeId::Window), nullptr);
}

TEST(AutomationHelpers, AValueIsThePatternsAPlaceholderWithoutOneAndNothingWhenUnread) {
  struct Case {
    const char* Element;
    bool ReadFails;
    std::optional<std::u16string> Value;
    std::optional<std::u16string> Typed;
  };
  const Case cases[] = {
      {"box", false, u"typed", u"typed"},
      {"plain", false, u"????", std::nullopt},
      {"box", true, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Element) + (c.ReadFails ? ", the read fails" : ""));
    auto desktop = Page();
    auto session = desktop->CreateAutomation();
    if (c.ReadFails) desktop->AddFault({TAutomationCall::GetPatternPropertyValue, c.Element});
    TLiveReader reader(*session);
    const TElement element = desktop->Element(*session, c.Element);
    EXPECT_EQ(GetValue(reader, element), c.Value);
    EXPECT_EQ(GetTypedValue(reader, element), c.Typed);
  }
}

TEST(AutomationHelpers, TheLegacyValueTracesWhetherThePatternAndTheValueWereThere) {
  struct Case {
    const char* Element;
    std::optional<std::u16string> Value;
    std::vector<std::u16string> Lines;
  };
  const Case cases[] = {
      {"document",
       u"https://contoso.example/",
       {u"GetLegacyIAccessibleValue: True", u"GetLegacyIAccessibleValue: True, https://contoso.example/"}},
      {"unknown", std::nullopt, {u"GetLegacyIAccessibleValue: True", u"GetLegacyIAccessibleValue: False, "}},
      {"box", std::nullopt, {u"GetLegacyIAccessibleValue: False"}},
  };
  auto desktop = Page();
  auto session = desktop->CreateAutomation();
  TLiveReader reader(*session);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Element);
    kw::test::TCapturingTraceListener capture(u"Legacy");
    EXPECT_EQ(GetLegacyIAccessibleValue(reader, desktop->Element(*session, c.Element)), c.Value);
    EXPECT_EQ(test::TraceLines(capture), c.Lines);
  }
}

TEST(AutomationHelpers, SetValueIsTrueOnlyWhenTheBoxTookTheText) {
  auto desktop = Page();
  auto session = desktop->CreateAutomation();
  const std::pair<const char*, bool> cases[] = {
      {"box", true}, {"locked", false}, {"stubborn", false}, {"plain", false}};
  for (const auto& [key, taken] : cases) {
    SCOPED_TRACE(key);
    EXPECT_EQ(SetValue(desktop->Element(*session, key), u"alice"), taken);
    EXPECT_EQ(desktop->Value(key) == u"alice", taken);
  }
  EXPECT_FALSE(SetValue(nullptr, u"alice"));
}

TEST(AutomationHelpers, RuntimeIdentifiersAreTheirIntegersJoinedByDots) {
  auto desktop = Page();
  auto session = desktop->CreateAutomation();
  TLiveReader reader(*session);
  EXPECT_EQ(GetRuntimeIdString(reader, desktop->Element(*session, "box")), u"42.5");
  EXPECT_EQ(GetRuntimeIdString(reader, desktop->Element(*session, "plain")), u"7.-1.3");
  EXPECT_EQ(GetRuntimeIdString(reader, desktop->Element(*session, "unknown")), u"");
  EXPECT_EQ(GetRuntimeIdString(reader, nullptr), u"");
}

TEST(AutomationHelpers, ElementsWithRuntimeIdentifiersCompareWithoutACall) {
  auto desktop = Page();
  auto session = desktop->CreateAutomation();
  TLiveReader reader(*session);
  const TCacheRequest ids = {TPropertyId::RuntimeId};
  struct Case {
    const char* A;
    const char* B;
    bool Cached;
    bool Same;
    uint64_t Calls;
  };
  const Case cases[] = {
      {"box", "box", true, true, 0},      {"box", "plain", true, false, 0},
      {"box", "box", false, true, 1},     {"unknown", "unknown", true, true, 1},
      {"unknown", "box", true, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.A) + " and " + c.B + (c.Cached ? ", identifiers cached" : ""));
    const TCacheRequest request = c.Cached ? ids : TCacheRequest();
    const TElement a = desktop->Element(*session, c.A, request);
    const TElement b = desktop->Element(*session, c.B, request);
    const uint64_t before = session->Calls().Calls(TAutomationCall::CompareElements);
    EXPECT_EQ(SameElements(reader, a, b), c.Same);
    EXPECT_EQ(session->Calls().Calls(TAutomationCall::CompareElements) - before, c.Calls);
  }
  EXPECT_FALSE(SameElements(reader, nullptr, desktop->Element(*session, "box")));
}

TEST(AutomationHelpers, LogElementInfoNamesTheElementOrItsAbsence) {
  auto desktop = Page();
  auto session = desktop->CreateAutomation();
  TLiveReader reader(*session);
  kw::test::TCapturingTraceListener capture(u"ElementInfo");
  LogElementInfo(reader, desktop->Element(*session, "box"), u"Focused element: ");
  LogElementInfo(reader, nullptr, u"--- Login: >>> ");
  LogElementInfo(reader, desktop->Element(*session, "unknown"), u"");
  EXPECT_EQ(test::TraceLines(capture), (std::vector<std::u16string>{
                                           u"Focused element:  - ElementInfo: ID: 42.5, Name: [Box]",
                                           u"--- Login: >>>  - Element = nil",
                                           u" - ElementInfo: ID: , Name: []",
                                       }));
}

}  // namespace
}  // namespace kw::metro
