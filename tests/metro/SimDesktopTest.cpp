// The scripted desktop's own means: scenario files, scripts, failing and hanging calls.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "metro/MetroTestSupport.h"
#include "metro/sim/SimScenario.h"
#include "util/Exceptions.h"

namespace kw::metro {
namespace {

size_t CountOf(TSimDesktop& ADesktop, std::string_view AKey, TTreeScope AScope,
               const TCondition& ACondition) {
  auto session = ADesktop.CreateAutomation();
  return ADesktop.Element(*session, AKey)->FindAll(AScope, ACondition).value().size();
}

TEST(SimScenario, TemplatesStandForTheirCopies) {
  auto desktop = LoadScenario(R"({"desktop": {"children": [
      {"id": "list", "type": "List", "children": [
        {"repeat": 3, "element": {"id": "item", "type": "ListItem", "children": [{"id": "label", "type": "Text"}]}},
        {"nest": 4, "element": {"id": "level", "type": "Group"}, "children": [{"id": "deep", "type": "Edit"}]}
      ]}]}})");
  EXPECT_TRUE(desktop->Exists("item#1"));
  EXPECT_TRUE(desktop->Exists("label#3"));
  EXPECT_FALSE(desktop->Exists("item#4"));
  EXPECT_EQ(CountOf(*desktop, "list", TTreeScope::Descendants, TCondition::True()), 3u * 2 + 4 + 1);
  auto session = desktop->CreateAutomation();
  TElement element = desktop->Element(*session, "deep");
  std::vector<std::string> chain;
  while ((element = session->GetParentElement(element))) chain.push_back(desktop->KeyOf(element));
  EXPECT_EQ(chain, (std::vector<std::string>{"level#4", "level#3", "level#2", "level#1", "list", ""}));
}

TEST(SimScenario, TheLargePageHoldsAboutTenThousandElements) {
  auto desktop = test::LoadNamedScenario("large-page.json");
  const size_t count = CountOf(*desktop, "window", TTreeScope::Subtree, TCondition::True());
  EXPECT_GE(count, 9900u);
  EXPECT_LE(count, 10100u);
}

TEST(SimScenario, TheApplicationsWorkIsCountedPerValueStepPatternAndWrite) {
  auto desktop = LoadScenario(R"({"desktop": {"children": [{"id": "window", "type": "Window", "children": [
      {"id": "box", "type": "Edit", "value": "a"}, {"id": "label", "type": "Text"}]}]}})");
  auto session = desktop->CreateAutomation();
  const TElement window = desktop->Element(*session, "window");
  const TElement box = desktop->Element(*session, "box");
  struct Case {
    const char* What;
    std::function<void()> Call;
    uint64_t Work;
  };
  const Case cases[] = {
      {"a read", [&] { box->GetCurrentPropertyValue(TPropertyId::Name); }, 1},
      // Each element the search looks at, the value its condition tests; then the found one's
      // two cached values.
      {"a search with a cache",
       [&] {
         window->FindAllBuildCache(TTreeScope::Subtree,
                                   TCondition::Property(TPropertyId::ControlType, TControlTypeId::Edit),
                                   {TPropertyId::Name, TPropertyId::IsPassword});
       },
       3 + 2},
      {"a step to the parent", [&] { session->GetParentElement(box); }, 1},
      {"a pattern and its value",
       [&] { box->GetCurrentPattern(TPatternId::Value)->GetCurrentPropertyValue(TPropertyId::ValueValue); },
       2},
      {"a pattern the element has not", [&] { window->GetCurrentPattern(TPatternId::Value); }, 1},
      {"a write", [&] { box->GetCurrentPattern(TPatternId::Value)->SetValue(u"b"); }, 2},
      {"a comparison, made by the platform", [&] { session->CompareElements(box, window); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const uint64_t before = desktop->ApplicationCalls();
    c.Call();
    EXPECT_EQ(desktop->ApplicationCalls() - before, c.Work);
  }
}

TEST(SimScenario, ElementsKeepWhatTheFileSays) {
  auto desktop = LoadScenario(R"({"processes": [{"id": 9, "image": "C:\\App.exe"}],
      "desktop": {"children": [
        {"id": "window", "type": 50032, "processId": 9, "runtimeId": null, "children": [
          {"id": "box", "type": "Edit", "value": {"text": "kept", "readOnly": true}, "rect": [1, 2, 3, 4],
           "enabled": false, "offscreen": true, "runtimeId": [7, 8]},
          {"id": "legacy", "type": "Document", "legacyValue": null}]}]}})");
  auto session = desktop->CreateAutomation();
  const TElement box = desktop->Element(*session, "box");
  EXPECT_EQ(ValueAs<int32_t>(box->GetCurrentPropertyValue(TPropertyId::ProcessId)), 9) << "inherited";
  EXPECT_EQ(ValueAs<std::vector<int32_t>>(box->GetCurrentPropertyValue(TPropertyId::RuntimeId)),
            (std::vector<int32_t>{7, 8}));
  EXPECT_EQ(ValueAs<bool>(box->GetCurrentPropertyValue(TPropertyId::ValueIsReadOnly)), true);
  EXPECT_EQ(ValueAs<bool>(box->GetCurrentPropertyValue(TPropertyId::IsEnabled)), false);
  EXPECT_EQ(ValueAs<bool>(box->GetCurrentPropertyValue(TPropertyId::IsOffscreen)), true);
  EXPECT_EQ(ValueAs<TRect>(box->GetCurrentPropertyValue(TPropertyId::BoundingRectangle)),
            (TRect{1, 2, 3, 4}));
  EXPECT_FALSE(box->GetCurrentPattern(TPatternId::Value)->SetValue(u"new")) << "read-only";
  EXPECT_EQ(desktop->Value("box"), u"kept");
  EXPECT_EQ(desktop->Element(*session, "window")->GetCurrentPropertyValue(TPropertyId::RuntimeId),
            std::nullopt);
  auto legacy = desktop->Element(*session, "legacy")->GetCurrentPattern(TPatternId::LegacyIAccessible);
  ASSERT_TRUE(legacy) << "the pattern is there";
  EXPECT_EQ(legacy->GetCurrentPropertyValue(TPropertyId::LegacyIAccessibleValue), std::nullopt)
      << "its value is not";
}

TEST(SimScenario, TextThatIsNoScenarioIsRefused) {
  const char* const texts[] = {
      "{",
      R"({"desktop": {"children": [{"type": "Spinner"}]}})",
      R"({"desktop": {"children": [{"colour": "red"}]}})",
      R"({"desktop": {"children": [{"id": "a"}, {"id": "a"}]}})",
      R"({"script": [{"dance": "a"}]})",
      R"({"script": [{"fail": "Teleport"}]})",
      R"({"desktop": {"children": [{"rect": [1, 2]}]}})",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_THROW(LoadScenario(text), Exception);
  }
}

TEST(SimScenario, TheScriptPlaysWhatTheUserDoes) {
  auto desktop = LoadScenario(R"({"desktop": {"children": [
      {"id": "window", "type": "Window", "children": [
        {"id": "box", "type": "Edit", "value": ""}, {"id": "old", "type": "Pane", "children": [{"id": "gone", "type": "Edit"}]},
        {"id": "closing", "type": "Window"}]}]},
      "script": [{"type": "box", "text": "typed"}, {"replace": "old", "with": {"id": "new", "type": "Pane"}},
                 {"close": "closing"}, {"fail": "FindAll", "element": "window", "times": 1}]})");
  desktop->RunScript();
  EXPECT_EQ(desktop->Value("box"), u"typed");
  EXPECT_FALSE(desktop->Exists("gone"));
  EXPECT_FALSE(desktop->Exists("closing"));
  auto session = desktop->CreateAutomation();
  const TElement window = desktop->Element(*session, "window");
  EXPECT_EQ(window->FindAll(TTreeScope::Children, TCondition::True()), std::nullopt)
      << "the scripted failure";
  std::vector<std::string> children;
  const auto found = window->FindAll(TTreeScope::Children, TCondition::True());
  for (const auto& child : found.value()) {
    children.push_back(desktop->KeyOf(child));
  }
  EXPECT_EQ(children, (std::vector<std::string>{"box", "new"})) << "in the old one's place";
}

TEST(SimDesktop, AFaultFailsItsCallOnItsElementAndStillCounts) {
  auto desktop = test::LoadNamedScenario("plain-sign-in.json");
  auto session = desktop->CreateAutomation();
  desktop->AddFault({TAutomationCall::GetPropertyValue, "login", 2, false});
  const TElement login = desktop->Element(*session, "login");
  const TElement password = desktop->Element(*session, "password");
  EXPECT_EQ(login->GetCurrentPropertyValue(TPropertyId::Name), std::nullopt);
  EXPECT_TRUE(password->GetCurrentPropertyValue(TPropertyId::Name)) << "another element";
  EXPECT_EQ(login->GetCurrentPropertyValue(TPropertyId::Name), std::nullopt);
  EXPECT_TRUE(login->GetCurrentPropertyValue(TPropertyId::Name)) << "twice only";
  EXPECT_EQ(session->Calls().Calls(TAutomationCall::GetPropertyValue), 4u);
}

TEST(SimDesktop, AHangingCallWaitsUntilReleasedAndThenFails) {
  auto desktop = test::LoadNamedScenario("plain-sign-in.json");
  auto session = desktop->CreateAutomation();
  desktop->AddFault({TAutomationCall::GetParentElement, "login", -1, true});
  const TElement login = desktop->Element(*session, "login");
  TElement parent = login;
  std::thread caller([&] { parent = session->GetParentElement(login); });
  desktop->WaitUntilHanging(1);
  // Other calls go on meanwhile.
  EXPECT_TRUE(session->GetParentElement(desktop->Element(*session, "password")));
  desktop->ReleaseHangs();
  caller.join();
  EXPECT_EQ(parent, nullptr);
  EXPECT_TRUE(session->GetParentElement(login)) << "the hang is over";
}

TEST(SimDesktop, EventsWaitWhilePausedAndHandlersOutliveTheirRegistration) {
  auto desktop = test::LoadNamedScenario("plain-sign-in.json");
  auto session = desktop->CreateAutomation();
  struct TCounter final : IAutomationEventHandler {
    std::atomic<int> Count{0};
    void HandleAutomationEvent(const TElement&, TEventId) noexcept override { ++Count; }
  };
  auto handler = std::make_shared<TCounter>();
  const auto subscription = session->AddAutomationEventHandler(
      TEventId::InvokeInvoked, desktop->Element(*session, "submit"), TTreeScope::Element, {}, handler);
  ASSERT_TRUE(subscription);
  EXPECT_EQ(desktop->SubscriptionCount(), 1u);
  desktop->PauseEvents();
  desktop->Invoke("submit");
  EXPECT_TRUE(session->RemoveAutomationEventHandler(*subscription));
  EXPECT_EQ(desktop->SubscriptionCount(), 0u);
  desktop->ResumeEvents();
  desktop->WaitForEvents();
  // Raised while registered, delivered after: the platform does the same.
  EXPECT_EQ(handler->Count, 1);
}

}  // namespace
}  // namespace kw::metro
