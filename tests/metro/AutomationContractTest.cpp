// The contract of the automation seam. Each backend's instantiation gives a desktop showing
// the plain sign-in page: a window "Contoso Mail" holding a panel "Sign in" with a title, a
// login box "Email address", a password box "Password", a check box and a button "Sign in",
// at the scenario's places.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include "metro/AutomationContract.h"
#include "util/TextConversion.h"

namespace kw::metro::test {
namespace {

std::string Narrow(std::u16string_view AText) { return Utf16ToUtf8(AText); }

// Records the events a handler receives and the threads it receives them on.
class TRecordingHandler final : public IAutomationEventHandler, public IFocusChangedEventHandler {
 public:
  struct TEvent {
    TElement Sender;
    TEventId Event;
    std::thread::id Thread;
  };
  void HandleAutomationEvent(const TElement& ASender, TEventId AEventId) noexcept override {
    std::lock_guard lock(FLock);
    FEvents.push_back({ASender, AEventId, std::this_thread::get_id()});
  }
  void HandleFocusChangedEvent(const TElement& ASender) noexcept override {
    HandleAutomationEvent(ASender, TEventId::AutomationFocusChanged);
  }
  std::vector<TEvent> Events() {
    std::lock_guard lock(FLock);
    return FEvents;
  }

 private:
  std::mutex FLock;
  std::vector<TEvent> FEvents;
};

TEST_P(AutomationContract, TheWalkerStepsThroughTheRawViewOneCallEach) {
  const TElement login = Desktop().Element("login");
  const TElement panel = Session().GetParentElement(login);
  EXPECT_EQ(Desktop().KeyOf(panel), "panel");
  EXPECT_EQ(Desktop().KeyOf(Session().GetFirstChildElement(panel)), "title");
  const TElement root = Session().GetParentElement(Session().GetParentElement(panel));
  ASSERT_TRUE(root);
  EXPECT_EQ(Session().CompareElements(root, Session().GetRootElement()), true);
  EXPECT_EQ(Session().GetParentElement(root), nullptr);
  EXPECT_EQ(Session().GetFirstChildElement(login), nullptr);
  EXPECT_EQ(Calls(TAutomationCall::GetParentElement), 4u);
  EXPECT_EQ(Calls(TAutomationCall::GetFirstChildElement), 2u);
  EXPECT_EQ(Calls(TAutomationCall::GetRootElement), 1u);
  EXPECT_EQ(Calls(TAutomationCall::CompareElements), 1u);
}

TEST_P(AutomationContract, PropertiesHaveThePlatformsTypesAndAMissingOneYieldsNothing) {
  const TElement password = Desktop().Element("password");
  EXPECT_EQ(ValueAs<int32_t>(password->GetCurrentPropertyValue(TPropertyId::ControlType)),
            TControlTypeId::Edit);
  EXPECT_EQ(ValueAs<bool>(password->GetCurrentPropertyValue(TPropertyId::IsPassword)), true);
  EXPECT_EQ(ValueAs<std::u16string>(password->GetCurrentPropertyValue(TPropertyId::Name)), u"Password");
  EXPECT_EQ(ValueAs<int32_t>(password->GetCurrentPropertyValue(TPropertyId::ProcessId)),
            static_cast<int32_t>(Desktop().ApplicationProcessId()));
  EXPECT_EQ(ValueAs<TRect>(password->GetCurrentPropertyValue(TPropertyId::BoundingRectangle)),
            (TRect{433, 350, 933, 382}));
  EXPECT_FALSE(ValueAs<std::vector<int32_t>>(password->GetCurrentPropertyValue(TPropertyId::RuntimeId))
                   .value()
                   .empty());
  const TElement title = Desktop().Element("title");
  EXPECT_EQ(title->GetCurrentPropertyValue(TPropertyId::ValueValue), std::nullopt);
  EXPECT_EQ(ValueAs<bool>(title->GetCurrentPropertyValue(TPropertyId::IsValuePatternAvailable)), false);
  EXPECT_EQ(Calls(TAutomationCall::GetPropertyValue), 8u);
}

TEST_P(AutomationContract, SearchesGoByScopeAndConditionInDocumentOrder) {
  const TElement window = Desktop().Element("window");
  const TElement panel = Desktop().Element("panel");
  const auto edit = TCondition::Property(TPropertyId::ControlType, TControlTypeId::Edit);
  EXPECT_EQ(Keys(window->FindAll(TTreeScope::Descendants, edit)),
            (std::vector<std::string>{"login", "password"}));
  EXPECT_EQ(Keys(window->FindAll(TTreeScope::Children, TCondition::True())),
            (std::vector<std::string>{"panel"}));
  EXPECT_EQ(Keys(panel->FindAll(TTreeScope::Element, TCondition::True())),
            (std::vector<std::string>{"panel"}));
  EXPECT_EQ(Keys(panel->FindAll(TTreeScope::Subtree,
                                TCondition::Property(TPropertyId::Name, std::u16string(u"Sign in")))),
            (std::vector<std::string>{"panel", "submit"}));
  EXPECT_EQ(Keys(window->FindAll(TTreeScope::Descendants,
                                 TCondition::And(edit, TCondition::Property(TPropertyId::IsPassword, true)))),
            (std::vector<std::string>{"password"}));
  // Nothing matched: an empty array, not a failure.
  const auto none =
      window->FindAll(TTreeScope::Descendants, TCondition::Property(TPropertyId::ControlType, 1));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  EXPECT_EQ(Calls(TAutomationCall::FindAll), 6u);
}

TEST_P(AutomationContract, CachedValuesComeWithTheElementsAndCostNoCall) {
  const TCacheRequest request = {TPropertyId::Name, TPropertyId::IsPassword, TPropertyId::ValueValue};
  const TElement window = Desktop().Element("window");
  const auto found = window->FindAllBuildCache(
      TTreeScope::Descendants, TCondition::Property(TPropertyId::ControlType, TControlTypeId::Edit), request);
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 2u);
  const uint64_t calls = Session().Calls().Total();
  EXPECT_EQ(ValueAs<std::u16string>(found->at(0)->GetCachedPropertyValue(TPropertyId::Name)),
            u"Email address");
  EXPECT_EQ(ValueAs<bool>(found->at(1)->GetCachedPropertyValue(TPropertyId::IsPassword)), true);
  EXPECT_EQ(found->at(0)->GetCachedPropertyValue(TPropertyId::AutomationId), std::nullopt) << "not requested";
  const TElement parent = Session().GetParentElementBuildCache(found->at(0), request);
  const TElement child = Session().GetFirstChildElementBuildCache(parent, request);
  const TElement updated = Desktop().Element("submit")->BuildUpdatedCache(request);
  EXPECT_EQ(Session().Calls().Total(), calls + 3);
  EXPECT_EQ(ValueAs<std::u16string>(parent->GetCachedPropertyValue(TPropertyId::Name)), u"Sign in");
  EXPECT_EQ(ValueAs<std::u16string>(child->GetCachedPropertyValue(TPropertyId::Name)),
            u"Sign in to Contoso Mail");
  EXPECT_EQ(ValueAs<std::u16string>(updated->GetCachedPropertyValue(TPropertyId::Name)), u"Sign in");
  // A cache is a snapshot: a later change shows in current values only.
  Desktop().Type("login", u"alice");
  EXPECT_EQ(ValueAs<std::u16string>(found->at(0)->GetCachedPropertyValue(TPropertyId::ValueValue)), u"");
  EXPECT_EQ(ValueAs<std::u16string>(found->at(0)
                                        ->GetCurrentPattern(TPatternId::Value)
                                        ->GetCurrentPropertyValue(TPropertyId::ValueValue)),
            u"alice");
}

TEST_P(AutomationContract, AncestorsBroughtAlongAreTheWalkersAndCostNoCall) {
  TCacheRequest request = {TPropertyId::Name, TPropertyId::RuntimeId};
  request.SetAncestors(true);
  const TElement login = Desktop().Element("login");
  const auto found = Desktop().Element("window")->FindAllBuildCache(
      TTreeScope::Descendants, TCondition::Property(TPropertyId::ControlType, TControlTypeId::Edit), request);
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 2u);
  // The walker's way up from the login box, as the chain must give it.
  std::vector<std::string> walked;
  for (TElement up = Session().GetParentElement(login); up; up = Session().GetParentElement(up))
    walked.push_back(Desktop().KeyOf(up));
  const uint64_t calls = Session().Calls().Total();
  std::optional<TElement> brought = found->at(0)->GetCachedParent();
  // A backend may bring none.
  if (!brought) return;
  std::vector<std::string> chain;
  for (; brought && *brought; brought = (*brought)->GetCachedParent()) {
    chain.push_back(Desktop().KeyOf(*brought));
    EXPECT_TRUE((*brought)->GetCachedPropertyValue(TPropertyId::Name)) << "cached as its child";
  }
  EXPECT_EQ(chain, walked);
  EXPECT_TRUE(brought) << "the root says it has no parent";
  EXPECT_EQ(Session().Calls().Total(), calls);
  // Elements found together share their ancestors.
  EXPECT_EQ(found->at(0)->GetCachedParent(), found->at(1)->GetCachedParent());
  // Without asking, none come.
  EXPECT_EQ(Desktop().Element("login", {TPropertyId::Name})->GetCachedParent(), std::nullopt);
}

TEST_P(AutomationContract, PatternsReadAndWriteTheirValues) {
  const TElement login = Desktop().Element("login");
  auto value = login->GetCurrentPattern(TPatternId::Value);
  ASSERT_TRUE(value);
  EXPECT_EQ(ValueAs<std::u16string>(value->GetCurrentPropertyValue(TPropertyId::ValueValue)), u"");
  EXPECT_TRUE(value->SetValue(u"alice@contoso.example"));
  EXPECT_EQ(ValueAs<std::u16string>(value->GetCurrentPropertyValue(TPropertyId::ValueValue)),
            u"alice@contoso.example");
  EXPECT_EQ(Narrow(Desktop().Value("login")), "alice@contoso.example");
  // A password box takes a value too, though it never hands one out.
  auto password = Desktop().Element("password")->GetCurrentPattern(TPatternId::Value);
  ASSERT_TRUE(password);
  EXPECT_TRUE(password->SetValue(u"correct horse"));
  EXPECT_EQ(Narrow(Desktop().Value("password")), "correct horse");
  EXPECT_EQ(ValueAs<bool>(value->GetCurrentPropertyValue(TPropertyId::ValueIsReadOnly)), false);
  // A property of another pattern is not this one's.
  EXPECT_EQ(value->GetCurrentPropertyValue(TPropertyId::WindowIsTopmost), std::nullopt);
  auto window = Desktop().Element("window")->GetCurrentPattern(TPatternId::Window);
  ASSERT_TRUE(window);
  EXPECT_EQ(ValueAs<bool>(window->GetCurrentPropertyValue(TPropertyId::WindowIsTopmost)), true);
  EXPECT_EQ(ValueAs<bool>(window->GetCurrentPropertyValue(TPropertyId::WindowCanMaximize)), false);
  EXPECT_EQ(Desktop().Element("title")->GetCurrentPattern(TPatternId::Value), nullptr);
  EXPECT_EQ(Calls(TAutomationCall::GetPattern), 4u);
  EXPECT_EQ(Calls(TAutomationCall::GetPatternPropertyValue), 6u);
  EXPECT_EQ(Calls(TAutomationCall::SetValue), 2u);
}

TEST_P(AutomationContract, EventsArriveOnThePlatformsThreadsWithTheirCache) {
  auto handler = std::make_shared<TRecordingHandler>();
  const TCacheRequest request = {TPropertyId::ControlType, TPropertyId::Name};
  const TElement window = Desktop().Element("window");
  ASSERT_TRUE(Session().AddAutomationEventHandler(TEventId::InvokeInvoked, window, TTreeScope::Descendants,
                                                  request, handler));
  ASSERT_TRUE(Session().AddAutomationEventHandler(TEventId::TextTextChanged, Desktop().Element("password"),
                                                  TTreeScope::Element, request, handler));
  ASSERT_TRUE(Session().AddFocusChangedEventHandler(request, handler));
  Desktop().Invoke("submit");
  Desktop().Type("login", u"alice");  // no subscription of the login box
  Desktop().Type("password", u"secret");
  Desktop().Focus("login");
  Desktop().WaitForEvents();
  const auto events = handler->Events();
  ASSERT_EQ(events.size(), 3u);
  std::vector<TEventId> kinds;
  for (const auto& event : events) {
    kinds.push_back(event.Event);
    EXPECT_NE(event.Thread, std::this_thread::get_id());
  }
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<TEventId>{TEventId::AutomationFocusChanged, TEventId::InvokeInvoked,
                                          TEventId::TextTextChanged}));
  const uint64_t calls = Session().Calls().Total();
  for (const auto& event : events) {
    const std::string key = Desktop().KeyOf(event.Sender);
    const std::u16string name = event.Event == TEventId::InvokeInvoked     ? u"Sign in"
                                : event.Event == TEventId::TextTextChanged ? u"Password"
                                                                           : u"Email address";
    EXPECT_EQ(ValueAs<std::u16string>(event.Sender->GetCachedPropertyValue(TPropertyId::Name)), name) << key;
  }
  EXPECT_EQ(Session().Calls().Total(), calls);
}

TEST_P(AutomationContract, RemovingASubscriptionRemovesThatOneAlone) {
  auto first = std::make_shared<TRecordingHandler>();
  auto second = std::make_shared<TRecordingHandler>();
  const TElement window = Desktop().Element("window");
  const auto a = Session().AddAutomationEventHandler(TEventId::InvokeInvoked, window, TTreeScope::Descendants,
                                                     {}, first);
  const auto b = Session().AddAutomationEventHandler(TEventId::InvokeInvoked, window, TTreeScope::Descendants,
                                                     {}, second);
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_TRUE(Session().RemoveAutomationEventHandler(*a));
  EXPECT_FALSE(Session().RemoveAutomationEventHandler(*a)) << "removed already";
  Desktop().Invoke("submit");
  Desktop().WaitForEvents();
  EXPECT_TRUE(first->Events().empty());
  EXPECT_EQ(second->Events().size(), 1u);
  EXPECT_TRUE(Session().RemoveAllEventHandlers());
  EXPECT_FALSE(Session().RemoveAutomationEventHandler(*b));
  Desktop().Invoke("submit");
  Desktop().WaitForEvents();
  EXPECT_EQ(second->Events().size(), 1u);
  EXPECT_EQ(Calls(TAutomationCall::AddEventHandler), 2u);
  EXPECT_EQ(Calls(TAutomationCall::RemoveEventHandler), 3u);
  EXPECT_EQ(Calls(TAutomationCall::RemoveAllEventHandlers), 1u);
}

TEST_P(AutomationContract, AWindowThatClosedSaysSoAndItsElementsYieldNothing) {
  auto handler = std::make_shared<TRecordingHandler>();
  const TElement window = Desktop().Element("window");
  const TElement login = Desktop().Element("login");
  const auto runtimeId = window->GetCurrentPropertyValue(TPropertyId::RuntimeId);
  ASSERT_TRUE(runtimeId);
  ASSERT_TRUE(Session().AddAutomationEventHandler(TEventId::WindowWindowClosed, window, TTreeScope::Element,
                                                  {TPropertyId::RuntimeId}, handler));
  Desktop().Close("window");
  Desktop().WaitForEvents();
  const auto events = handler->Events();
  ASSERT_EQ(events.size(), 1u);
  // The sender is gone, but its cache says which window it was.
  EXPECT_EQ(events[0].Sender->GetCachedPropertyValue(TPropertyId::RuntimeId), runtimeId);
  EXPECT_EQ(events[0].Sender->GetCurrentPropertyValue(TPropertyId::RuntimeId), std::nullopt);
  EXPECT_EQ(login->GetCurrentPropertyValue(TPropertyId::Name), std::nullopt);
  EXPECT_EQ(login->FindAll(TTreeScope::Subtree, TCondition::True()), std::nullopt);
  EXPECT_EQ(login->GetCurrentPattern(TPatternId::Value), nullptr);
  EXPECT_EQ(Session().GetParentElement(login), nullptr);
}

TEST_P(AutomationContract, AProcessIsNamedByItsImage) {
  const TProcessImage mail = Session().OpenProcessImage(Desktop().ApplicationProcessId());
  EXPECT_NE(mail.Handle, 0u);
  EXPECT_EQ(Narrow(mail.Path), Narrow(Desktop().ApplicationImage()));
  if (const auto parent = Desktop().ApplicationParentProcessId()) {
    EXPECT_EQ(mail.ParentProcessId, *parent);
  }
  const TProcessImage none = Session().OpenProcessImage(99999);
  EXPECT_EQ(none.Handle, 0u);
  EXPECT_EQ(none.ParentProcessId, 0u);
  EXPECT_EQ(Calls(TAutomationCall::OpenProcessImage), 2u);
}

}  // namespace
}  // namespace kw::metro::test
