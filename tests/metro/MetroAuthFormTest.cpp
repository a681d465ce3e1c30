#include "metro/MetroAuthForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "metro/CachedReader.h"
#include "metro/MetroTestSupport.h"
#include "metro/sim/SimScenario.h"
#include "support/TestClock.h"

namespace kw::metro {
namespace {

const std::u16string Banner = u" " + std::u16string(65, u'-');

class MetroAuthForm : public testing::Test {
 protected:
  MetroAuthForm() { SetUpDesktop(); }

  void SetUpDesktop() {
    FDesktop = test::LoadNamedScenario("plain-sign-in.json", 1);
    FSession = FDesktop->CreateAutomation();
  }

  TElement Element(const char* AKey) { return FDesktop->Element(*FSession, AKey, EventCacheRequest()); }
  std::shared_ptr<TMetroAuthForm> InitedForm() {
    auto form = TMetroAuthForm::Create(FSession, Element("window"));
    EXPECT_TRUE(form->Init(u"Contoso Mail", u"C:\\Mail.exe", Element("window"), Element("login"),
                           Element("password")));
    return form;
  }
  std::vector<TSimSubscription> Subscriptions() { return FDesktop->Subscriptions(); }
  uint64_t Calls(TAutomationCall ACall) { return FSession->Calls().Calls(ACall); }

  std::unique_ptr<TSimDesktop> FDesktop;
  std::shared_ptr<TAutomation> FSession;
};

TEST_F(MetroAuthForm, InitTakesTrimmedTextsAndNeedsALinkAndAllThreeElements) {
  struct Case {
    const char* Name;
    std::u16string InName;
    std::u16string InLink;
    bool Login;
    bool Result;
    std::u16string OutName;
    std::u16string OutLink;
  };
  const Case cases[] = {
      {"complete", u"  Contoso Mail\t", u"\r\nC:\\Mail.exe \x01", true, true, u"Contoso Mail",
       u"C:\\Mail.exe"},
      {"a Link of blanks", u"Mail", u" \t ", true, false, u"Mail", u""},
      {"no login box", u"Mail", u"C:\\Mail.exe", false, false, u"Mail", u"C:\\Mail.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto form = TMetroAuthForm::Create(FSession, Element("window"));
    EXPECT_EQ(form->Init(c.InName, c.InLink, Element("window"), c.Login ? Element("login") : nullptr,
                         Element("password")),
              c.Result);
    EXPECT_EQ(form->GetName(), c.OutName);
    EXPECT_EQ(form->GetLink(), c.OutLink);
    EXPECT_EQ(form->GetState(), c.Result ? TMetroAuthFormStates{fsSubscribing} : TMetroAuthFormStates{});
    EXPECT_EQ(form->GetID().empty(), !c.Result);
    EXPECT_TRUE(form->GetChooseLoginIfPasswordControlSelected());
  }
}

TEST_F(MetroAuthForm, TheStatesFollowTheirRules) {
  auto form = InitedForm();
  form->MarkRefreshing();
  EXPECT_EQ(form->GetState(), (TMetroAuthFormStates{fsSubscribing, fsRefreshing}));
  EXPECT_TRUE(form->Subscribe(EventCacheRequest()));
  EXPECT_EQ(form->GetState(), (TMetroAuthFormStates{fsRefreshing}));
  EXPECT_TRUE(form->Init(u"Mail", u"C:\\Mail.exe", Element("window"), Element("login"), Element("password")));
  EXPECT_EQ(form->GetState(), (TMetroAuthFormStates{fsSubscribing}));
  form->MarkDeleting();
  EXPECT_EQ(form->GetState(), (TMetroAuthFormStates{fsDeleting}));
  // Deleting is final: neither a refresh nor a new analysis brings the form back.
  form->MarkRefreshing();
  EXPECT_FALSE(
      form->Init(u"Mail", u"C:\\Mail.exe", Element("window"), Element("login"), Element("password")));
  EXPECT_EQ(form->GetState(), (TMetroAuthFormStates{fsDeleting}));
  EXPECT_EQ((TMetroAuthFormStates{fsSubscribing, fsRefreshing, fsDeleting}).Bits(), 7);
}

TEST_F(MetroAuthForm, TheIdentifierIsTheRootsRuntimeIdentifierOrOneOfItsOwnForLife) {
  EXPECT_EQ(InitedForm()->GetID(), u"42.2");

  kw::test::TTestClock clock(123456);
  auto desktop = test::LoadNamedScenario("process-unknown.json", 1);
  auto session = desktop->CreateAutomation();
  auto element = [&](const char* AKey) { return desktop->Element(*session, AKey); };
  auto first = TMetroAuthForm::Create(session, element("anonymous"));
  auto second = TMetroAuthForm::Create(session, element("anonymous"));
  for (const auto& form : {first, second}) {
    EXPECT_TRUE(form->Init(u"Rewards", u"C:\\Loyalty.exe", element("anonymous"), element("anonymous-login"),
                           element("anonymous-password")));
  }
  // Both made within one tick, yet different; and kept through a new analysis.
  EXPECT_EQ(first->GetID().substr(0, 7), u"123456-");
  EXPECT_NE(first->GetID(), second->GetID());
  const std::u16string id = first->GetID();
  clock.Advance(5000);
  EXPECT_TRUE(first->Init(u"Rewards", u"C:\\Loyalty.exe", element("anonymous"), element("anonymous-login"),
                          element("anonymous-password")));
  EXPECT_EQ(first->GetID(), id);
}

TEST_F(MetroAuthForm, SetValuesSaysWhetherBothBoxesTookTheirText) {
  struct Case {
    const char* Name;
    std::u16string LoginBefore;
    bool ReadOnly;
    bool Refuses;
    bool Result;
    std::u16string LoginAfter;
    uint64_t Writes;
  };
  const Case cases[] = {
      {"both take it", u"", false, false, true, u"alice", 2},
      {"the login box refuses", u"", false, true, false, u"", 2},
      // A prompt for the password again shows who signs in: nothing is written over it.
      {"the login box is read-only", u"bob@contoso.example", true, false, true, u"bob@contoso.example", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto spec = ParseElementSpec(R"({"id": "login", "type": "Edit", "name": "Email address"})");
    spec.Value = TSimValue{c.LoginBefore, c.ReadOnly, c.Refuses};
    FDesktop->Replace("login", spec);
    auto form = InitedForm();
    const uint64_t writes = Calls(TAutomationCall::SetValue);
    EXPECT_EQ(form->SetValues(u"alice", u"correct horse"), c.Result);
    EXPECT_EQ(Calls(TAutomationCall::SetValue) - writes, c.Writes);
    EXPECT_EQ(FDesktop->Value("login"), c.LoginAfter);
    EXPECT_EQ(FDesktop->Value("password"), u"correct horse") << "the password is written either way";
    FDesktop->Replace(
        "password", ParseElementSpec(R"({"id": "password", "type": "Edit", "password": true, "value": ""})"));
  }
}

TEST_F(MetroAuthForm, TypedValuesAreWhatTheBoxesHoldAndNeverThePlaceholder) {
  auto form = InitedForm();
  FDesktop->Type("login", u"alice");
  FDesktop->Type("password", u"secret");
  EXPECT_EQ(form->GetLoginValue(), u"alice");
  EXPECT_EQ(form->GetPasswordValue(), u"secret");
  EXPECT_EQ(form->GetPasswordControlRect(), (TRect{433, 350, 933, 382}));
  FDesktop->Replace("login", ParseElementSpec(R"({"id": "login", "type": "Edit"})"));
  auto noPattern = InitedForm();
  EXPECT_EQ(noPattern->GetLoginValue(), u"");
  FDesktop->Close("window");
  EXPECT_EQ(noPattern->GetPasswordControlRect(), TRect{}) << "gone";
}

TEST_F(MetroAuthForm, SubscribeRegistersItsFourHandlersInOrder) {
  auto form = InitedForm();
  ASSERT_TRUE(form->Subscribe(EventCacheRequest()));
  const auto subscriptions = Subscriptions();
  ASSERT_EQ(subscriptions.size(), 4u);
  const std::tuple<TEventId, std::string, TTreeScope> expected[] = {
      {TEventId::InvokeInvoked, "window", TTreeScope::Descendants},
      {TEventId::WindowWindowClosed, "window", TTreeScope::Element},
      {TEventId::TextTextChanged, "password", TTreeScope::Element},
      {TEventId::TextTextChanged, "login", TTreeScope::Element},
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(subscriptions[i].Event, std::get<0>(expected[i]));
    EXPECT_EQ(subscriptions[i].Key, std::get<1>(expected[i]));
    EXPECT_EQ(subscriptions[i].Scope, std::get<2>(expected[i]));
  }
  EXPECT_EQ(form->Subscriptions().size(), 4u);
}

TEST_F(MetroAuthForm, ASubscriptionThatFailsPartWayLeavesNoneBehind) {
  struct Case {
    int Step;
    const char* Key;
    int After;
  };
  const Case cases[] = {{1, "window", 0}, {2, "window", 1}, {3, "password", 0}, {4, "login", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("step " + std::to_string(c.Step));
    auto form = InitedForm();
    FDesktop->AddFault({TAutomationCall::AddEventHandler, c.Key, 1, false, c.After});
    const uint64_t added = Calls(TAutomationCall::AddEventHandler);
    const uint64_t removed = Calls(TAutomationCall::RemoveEventHandler);
    EXPECT_FALSE(form->Subscribe(EventCacheRequest()));
    EXPECT_EQ(Calls(TAutomationCall::AddEventHandler) - added, static_cast<uint64_t>(c.Step));
    EXPECT_EQ(Calls(TAutomationCall::RemoveEventHandler) - removed, static_cast<uint64_t>(c.Step - 1));
    EXPECT_EQ(FDesktop->SubscriptionCount(), 0u);
    EXPECT_TRUE(form->Subscriptions().empty());
    EXPECT_EQ(form->GetState(), TMetroAuthFormStates{fsSubscribing}) << "the next upkeep tries again";
    EXPECT_TRUE(form->Subscribe(EventCacheRequest()));
    EXPECT_EQ(FDesktop->SubscriptionCount(), 4u);
    EXPECT_TRUE(form->Unsubscribe());
  }
}

TEST_F(MetroAuthForm, ARefreshedFormRegistersAnewInsteadOfTwice) {
  auto form = InitedForm();
  ASSERT_TRUE(form->Subscribe(EventCacheRequest()));
  const auto before = form->Subscriptions();
  EXPECT_TRUE(form->Init(u"Mail", u"C:\\Mail.exe", Element("window"), Element("login"), Element("password")));
  ASSERT_TRUE(form->Subscribe(EventCacheRequest()));
  EXPECT_EQ(FDesktop->SubscriptionCount(), 4u);
  for (const auto& subscription : form->Subscriptions()) {
    EXPECT_EQ(std::find(before.begin(), before.end(), subscription), before.end());
  }
  std::atomic<int> submits{0};
  struct TSubmits {
    std::atomic<int>* Count;
    void ehSubmit(const std::shared_ptr<IMetroAuthForm>&) { ++*Count; }
  } receiver{&submits};
  form->SetOnSubmitInvoked(TMetroSubmitInvokedEvent::Bind<&TSubmits::ehSubmit>(&receiver));
  FDesktop->Type("login", u"alice");
  FDesktop->Invoke("submit");
  FDesktop->WaitForEvents();
  EXPECT_EQ(submits, 1);
  EXPECT_TRUE(form->Unsubscribe());
}

TEST_F(MetroAuthForm, UnsubscribeTriesEveryRemoval) {
  auto form = InitedForm();
  ASSERT_TRUE(form->Subscribe(EventCacheRequest()));
  FDesktop->AddFault({TAutomationCall::RemoveEventHandler, "window", 1, false});
  EXPECT_FALSE(form->Unsubscribe());
  EXPECT_EQ(Calls(TAutomationCall::RemoveEventHandler), 4u);
  EXPECT_EQ(FDesktop->SubscriptionCount(), 1u) << "only the one that failed stays";
  EXPECT_TRUE(form->Subscriptions().empty());
  EXPECT_FALSE(form->Subscribe(EventCacheRequest())) << "a dropped form stays dropped";
}

struct TSubmitRecorder {
  std::mutex Lock;
  std::vector<std::shared_ptr<IMetroAuthForm>> Forms;
  void ehSubmit(const std::shared_ptr<IMetroAuthForm>& AForm) {
    std::lock_guard lock(Lock);
    Forms.push_back(AForm);
  }
  size_t Count() {
    std::lock_guard lock(Lock);
    return Forms.size();
  }
};

TEST_F(MetroAuthForm, AnInvokedButtonOrLinkSubmitsWhenTheLoginBoxHoldsAValue) {
  struct Case {
    const char* Name;
    std::u16string Login;
    const char* Invoked;
    size_t Submits;
    std::vector<std::u16string> Lines;
  };
  const std::vector<std::u16string> submitted = {
      u" ---------",
      u" --------- | 50000",
      Banner,
      Banner,
      Banner,
      u" ------------------- UIA_Invoke_InvokedEventId --------------",
      u" - ElementInfo: ID: 42.8, Name: [Sign in]",
      Banner,
      u"Assigned(OnSubmitInvoked): True"};
  const Case cases[] = {
      {"a button, with a login", u"alice", "submit", 1, submitted},
      {"a button, the login box empty", u"", "submit", 0, {}},
      {"a check box", u"alice", "remember", 0, {u" ---------", u" --------- | 50002"}},
      // What such a box holds cannot be read, which is no empty box (the last case: the box
      // stays so).
      {"a button, the login box without a Value pattern", u"", "submit", 1, submitted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (&c == &cases[std::size(cases) - 1])
      FDesktop->Replace("login",
                        ParseElementSpec(R"({"id": "login", "type": "Edit", "name": "Email address"})"));
    auto form = InitedForm();
    TSubmitRecorder recorder;
    form->SetOnSubmitInvoked(TMetroSubmitInvokedEvent::Bind<&TSubmitRecorder::ehSubmit>(&recorder));
    ASSERT_TRUE(form->Subscribe(EventCacheRequest()));
    FDesktop->Type("login", c.Login);
    FDesktop->WaitForEvents();
    kw::test::TCapturingTraceListener capture(u"Invoke");
    FDesktop->Invoke(c.Invoked);
    FDesktop->WaitForEvents();
    EXPECT_EQ(recorder.Count(), c.Submits);
    if (c.Submits) {
      EXPECT_EQ(recorder.Forms.front().get(), form.get());
      EXPECT_EQ(recorder.Forms.front()->GetLoginValue(), c.Login) << "never the placeholder";
    }
    EXPECT_EQ(test::TraceLines(capture), c.Lines);
    EXPECT_TRUE(form->Unsubscribe());
  }
}

TEST_F(MetroAuthForm, TextChangesMarkTheBoxThatChanged) {
  auto form = InitedForm();
  ASSERT_TRUE(form->Subscribe(EventCacheRequest()));
  const std::u16string open = u"TextChanged " + std::u16string(44, u'@');
  const std::u16string close = u" " + std::u16string(44, u'@');
  kw::test::TCapturingTraceListener capture(u"TextChanged");
  FDesktop->Type("password", u"s");
  FDesktop->WaitForEvents();
  EXPECT_TRUE(form->PasswordModified());
  EXPECT_FALSE(form->LoginModified());
  FDesktop->Type("login", u"a");
  FDesktop->WaitForEvents();
  EXPECT_TRUE(form->LoginModified());
  EXPECT_EQ(test::TraceLines(capture), (std::vector<std::u16string>{open, u"Pass: True, Login False", close,
                                                                    open, u"Pass: True, Login True", close}));
  // A new analysis starts the flags again.
  EXPECT_TRUE(form->Init(u"Mail", u"C:\\Mail.exe", Element("window"), Element("login"), Element("password")));
  EXPECT_FALSE(form->PasswordModified());
  EXPECT_FALSE(form->LoginModified());
  EXPECT_TRUE(form->Unsubscribe());
}

TEST_F(MetroAuthForm, AClosedWindowMarksTheFormForAnalysis) {
  auto form = InitedForm();
  ASSERT_TRUE(form->Subscribe(EventCacheRequest()));
  kw::test::TCapturingTraceListener capture(u"Closed");
  FDesktop->Close("window");
  FDesktop->WaitForEvents();
  EXPECT_EQ(form->GetState(), TMetroAuthFormStates{fsRefreshing});
  EXPECT_EQ(
      test::TraceLines(capture),
      (std::vector<std::u16string>{u" ------------------- UIA_Window_WindowClosedEventId --------------",
                                   u" - ElementInfo: ID: 42.2, Name: [Contoso Mail]", Banner}));
  EXPECT_TRUE(form->Unsubscribe());
}

TEST_F(MetroAuthForm, AFormThatLeftTheListIgnoresEventsStillUnderWay) {
  for (bool deleting : {false, true}) {
    SCOPED_TRACE(deleting ? "marked for deletion" : "unsubscribed");
    auto form = InitedForm();
    TSubmitRecorder recorder;
    form->SetOnSubmitInvoked(TMetroSubmitInvokedEvent::Bind<&TSubmitRecorder::ehSubmit>(&recorder));
    ASSERT_TRUE(form->Subscribe(EventCacheRequest()));
    FDesktop->Type("login", u"alice");
    FDesktop->WaitForEvents();
    FDesktop->PauseEvents();
    FDesktop->Invoke("submit");
    FDesktop->Type("password", u"late");
    FDesktop->Close("window");
    if (deleting) {
      form->MarkDeleting();
    } else {
      EXPECT_TRUE(form->Unsubscribe());
    }
    FDesktop->ResumeEvents();
    FDesktop->WaitForEvents();
    EXPECT_EQ(recorder.Count(), 0u);
    EXPECT_FALSE(form->PasswordModified());
    EXPECT_EQ(form->GetState(), deleting ? TMetroAuthFormStates{fsDeleting} : TMetroAuthFormStates{});
    form->Unsubscribe();
    SetUpDesktop();
  }
}

TEST_F(MetroAuthForm, SubmitSubmitsNothing) {
  auto form = InitedForm();
  EXPECT_FALSE(form->Submit(true));
  EXPECT_FALSE(form->Submit(false));
}

}  // namespace
}  // namespace kw::metro
