// Events of the desktop's threads reach forms while the agent's upkeep changes the list and
// their subscriptions: nothing races (the ThreadSanitizer build runs this) and nothing is
// left registered.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "metro/CachedReader.h"
#include "metro/FocusedForm.h"
#include "metro/MetroTestSupport.h"

namespace kw::metro {
namespace {

constexpr int Windows = 6;

std::string Key(const char* APrefix, int AIndex) { return APrefix + std::to_string(AIndex); }

std::unique_ptr<TSimDesktop> Desktop() {
  auto desktop = std::make_unique<TSimDesktop>(4);
  for (int i = 0; i < Windows; ++i) {
    desktop->AddProcess(
        {static_cast<uint32_t>(100 + i), u"C:\\App" + std::u16string(1, u'0' + i) + u".exe", {}});
    TSimElementSpec window;
    window.Key = Key("w", i);
    window.ControlType = TControlTypeId::Window;
    window.ProcessId = 100 + i;
    window.Window = TSimWindow{true, false, false};
    auto edit = [](std::string AKey, bool APassword, TRect ARect) {
      TSimElementSpec box;
      box.Key = std::move(AKey);
      box.ControlType = TControlTypeId::Edit;
      box.IsPassword = APassword;
      box.Rect = ARect;
      box.Value = TSimValue{};
      return box;
    };
    window.Children.push_back(edit(Key("l", i), false, {0, 0, 100, 20}));
    window.Children.push_back(edit(Key("p", i), true, {0, 30, 100, 50}));
    TSimElementSpec submit;
    submit.Key = Key("s", i);
    submit.ControlType = TControlTypeId::Button;
    window.Children.push_back(submit);
    desktop->AddElement({}, window);
  }
  return desktop;
}

// The hub's side that runs on the desktop's threads: focus changes find or make forms.
class TFocusSide final : public IFocusChangedEventHandler {
 public:
  TFocusSide(std::shared_ptr<TAutomation> AAutomation, TMetroAuthFormList& AList,
             TMetroSubmitInvokedEvent ASubmit)
      : FAutomation(std::move(AAutomation)), FList(AList), FSubmit(ASubmit) {}

  void HandleFocusChangedEvent(const TElement& ASender) noexcept override {
    TCachedReader reader(*FAutomation, &FCache);
    reader.Adopt(ASender, EventCacheRequest());
    const TCheckedForm checked =
        CheckFocusedElement(reader, FAnalyzator, FList, FAutomation, ASender, FSubmit);
    if (checked.AuthForm && checked.IsNew) FList.AddAuthForm(checked.AuthForm);
    if (checked.AuthForm && IsPasswordControl(reader, ASender)) {
      checked.AuthForm->SetChooseLoginIfPasswordControlSelected(false);
      checked.AuthForm->GetPasswordControlRect();
    }
  }

 private:
  std::shared_ptr<TAutomation> FAutomation;
  TMetroAuthFormList& FList;
  TMetroSubmitInvokedEvent FSubmit;
  TSessionCache FCache;
  TMetroAnalyzator FAnalyzator;
};

struct TSubmits {
  std::atomic<int> Count{0};
  void ehSubmit(const std::shared_ptr<IMetroAuthForm>& AForm) {
    AForm->GetPasswordValue();
    ++Count;
  }
};

TEST(Concurrency, EventsFromSeveralThreadsMeetAChangingList) {
  auto desktop = Desktop();
  auto session = desktop->CreateAutomation();
  TMetroAuthFormList list(session);
  TSubmits submits;
  const auto onSubmit = TMetroSubmitInvokedEvent::Bind<&TSubmits::ehSubmit>(&submits);
  auto focus = std::make_shared<TFocusSide>(session, list, onSubmit);
  const auto focusSubscription = session->AddFocusChangedEventHandler(EventCacheRequest(), focus);
  ASSERT_TRUE(focusSubscription);

  std::vector<std::shared_ptr<IMetroAuthForm>> dropped;
  std::atomic<bool> userDone{false};
  std::atomic<int> userStep{0};
  // The agent thread's upkeep, as the hub runs it once a second, here without pause; now
  // and then it drops a form, which the next focus change finds again.
  std::thread agent([&] {
    std::mt19937 random(7);
    int refreshedAt = 0;
    for (int round = 0; !userDone || round < 20; ++round) {
      for (int index = 0; index < list.Count();) {
        auto form = list.GetAuthForms(index);
        if (!form) break;
        if (form->GetState().Contains(fsRefreshing)) form->MarkDeleting();
        if (form->GetState().Contains(fsDeleting)) {
          list.RemoveAuthForm(form);
          form->Unsubscribe();
          dropped.push_back(form);
          continue;
        }
        if (form->GetState().Contains(fsSubscribing)) form->Subscribe(EventCacheRequest());
        ++index;
      }
      // Every fifty steps of the user's, a form is to be analysed again (here: dropped).
      if (userStep / 50 != refreshedAt) {
        refreshedAt = userStep / 50;
        if (auto form = list.GetAuthForms(static_cast<int>(random() % Windows))) form->MarkRefreshing();
      }
      if (auto form = list.GetAuthForms(0)) {
        list.FindAuthForm(form->GetID());
        list.FindAuthForm(form->GetFormElement());
      }
      std::this_thread::yield();
    }
  });
  // The user, moving between the windows' boxes, typing and signing in.
  std::mt19937 random(11);
  for (int step = 0; step < 400; ++step) {
    const int window = static_cast<int>(random() % Windows);
    switch (random() % 4) {
      case 0:
        desktop->Focus(Key(random() % 2 ? "l" : "p", window));
        break;
      case 1:
        desktop->Type(Key("l", window), u"user" + std::u16string(1, u'a' + step % 26));
        break;
      case 2:
        desktop->Type(Key("p", window), u"secret");
        break;
      case 3:
        desktop->Invoke(Key("s", window));
        break;
    }
    if (step % 50 == 49) desktop->WaitForEvents();
    userStep = step + 1;
  }
  desktop->WaitForEvents();
  userDone = true;
  agent.join();
  desktop->WaitForEvents();

  EXPECT_GT(submits.Count, 0) << "events reached the forms";
  EXPECT_FALSE(dropped.empty()) << "forms left the list meanwhile";
  // Forms that left the list hear nothing more.
  const int heard = submits.Count;
  for (int i = 0; i < Windows; ++i) desktop->Invoke(Key("s", i));
  desktop->WaitForEvents();
  int listed = 0;
  for (int i = 0; i < list.Count(); ++i) {
    if (!list.GetAuthForms(i)->GetState().Contains(fsSubscribing)) ++listed;
  }
  EXPECT_LE(submits.Count - heard, listed);

  EXPECT_TRUE(session->RemoveFocusChangedEventHandler(*focusSubscription));
  while (list.Count() > 0) {
    auto form = list.GetAuthForms(0);
    list.RemoveAuthForm(form);
    form->Unsubscribe();
  }
  EXPECT_EQ(desktop->SubscriptionCount(), 0u);
}

}  // namespace
}  // namespace kw::metro
