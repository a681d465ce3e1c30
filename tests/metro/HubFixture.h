#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "metro/AgentReporting.h"
#include "metro/AgentTestSupport.h"
#include "metro/MetroEventHub.h"
#include "metro/MetroTestSupport.h"

namespace kw::metro::test {

// The hub on the scripted desktop, driven as the agent thread drives it but from the test's
// thread: the desktop delivers its events on one thread of its own into the hub's queue, and
// the test lets the hub handle them, or runs the pass, when it chooses.
class THub {
 public:
  static constexpr uint32_t AgentProcessId = 900;
  static constexpr const char16_t* MailLink = test::MailLink;
  static constexpr const char16_t* NewsLink = test::NewsLink;

  explicit THub(uint32_t AOwnProcessId = AgentProcessId, const char* AScenario = "two-sign-ins.json")
      : FDesktop(LoadNamedScenario(AScenario, 1)),
        FSession(FDesktop->CreateAutomation()),
        FEvents(std::make_shared<TMetroEventQueue>()),
        FReporting(
            &FPeers.MainProcessDispatcher(), &FPeers.OwnProcessDispatcher(),
            [this] { FPeers.PublishProcessId(); }, FForms),
        FMetro(FSession, EventCacheRequest(), FEvents, FPeers.Commands().get(), AOwnProcessId) {
    FReporting.Attach(FMetro);
    FFocusSubscription = FSession->AddFocusChangedEventHandler(EventCacheRequest(), FEvents);
    FMail = FormID(*FDesktop, "mail");
    FNews = FormID(*FDesktop, "news");
  }
  // As the agent ends: the desktop's event threads stop before the session can go.
  ~THub() {
    FSession->RemoveAllEventHandlers();
    EXPECT_TRUE(FSession->StopEventDelivery(10000));
  }

  // What the agent thread does with the events raised so far.
  void Handle() {
    FDesktop->WaitForEvents();
    FMetro.ProcessEvents();
  }
  void Focus(std::string_view AKey) {
    FDesktop->Focus(AKey);
    Handle();
  }
  // The agent's pass.
  void Pass() {
    Handle();
    FMetro.UpdateAuthForms();
    FMetro.ProcessQueuedMessages();
  }

  std::unique_ptr<TSimDesktop> FDesktop;
  std::shared_ptr<TAutomation> FSession;
  TPeers FPeers;
  std::shared_ptr<TMetroEventQueue> FEvents;
  // What the reporting notes of the forms for this process's main thread.
  std::shared_ptr<metro_ui::TAgentForms> FForms = std::make_shared<metro_ui::TAgentForms>();
  TAgentReporting FReporting;
  TMetro FMetro;
  std::optional<TEventSubscription> FFocusSubscription;
  std::u16string FMail;
  std::u16string FNews;
};

class HubFixture : public testing::Test, public THub {
 protected:
  using THub::THub;
};

}  // namespace kw::metro::test
