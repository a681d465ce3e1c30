#include "metro/TileAgent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include "metro/AgentTestSupport.h"
#include "metro/MetroTestSupport.h"
#include "support/CapturingTraceListener.h"
#include "support/TestClock.h"
#include "util/ScopeExit.h"

namespace kw::metro {
namespace {

using test::TBackendLog;
using test::TSimBackend;

// The agent on the scripted desktop, with its peers in memory and a count of its passes.
class TAgentRig {
 public:
  explicit TAgentRig(int ADeliveryThreads = 1)
      : FDesktop(test::LoadNamedScenario("two-sign-ins.json", ADeliveryThreads)),
        FMail(test::FormID(*FDesktop, "mail")) {}
  ~TAgentRig() { FAgent.reset(); }

  TTileAgent::TSettings Settings() {
    TTileAgent::TSettings settings;
    settings.Backend = std::make_unique<TSimBackend>(*FDesktop, FLog);
    settings.MainProcess = &FPeers.MainProcessDispatcher();
    settings.OwnProcess = &FPeers.OwnProcessDispatcher();
    settings.Commands = FPeers.Commands();
    settings.PublishProcessId = [this] { FPeers.PublishProcessId(); };
    settings.OwnProcessId = 900;
    settings.OnPass = [this] {
      std::lock_guard guard(FLock);
      ++FPasses;
      FPassed.notify_all();
    };
    return settings;
  }
  void Start() { FAgent = std::make_unique<TTileAgent>(Settings()); }
  // A pass asked for and run: once it has, the set-up it retries is behind it.
  bool PollAndWait() {
    const int before = Passes();
    FAgent->Poll();
    return WaitForPasses(before + 1);
  }
  int Passes() {
    std::lock_guard guard(FLock);
    return FPasses;
  }
  bool WaitForPasses(int ACount) {
    std::unique_lock guard(FLock);
    return FPassed.wait_for(guard, std::chrono::seconds(30), [&] { return FPasses >= ACount; });
  }

  std::unique_ptr<TSimDesktop> FDesktop;
  std::u16string FMail;
  test::TPeers FPeers;
  std::shared_ptr<TBackendLog> FLog = std::make_shared<TBackendLog>();
  std::mutex FLock;
  std::condition_variable FPassed;
  int FPasses = 0;
  std::unique_ptr<TTileAgent> FAgent;
};

class TileAgent : public testing::Test, public TAgentRig {};

TEST_F(TileAgent, FillsGivenWakeTheAgentWhichTakesThemAllAtOnce) {
  // The clock stands still: no pass ever comes due, so only the commands wake one.
  kw::test::TTestClock clock;
  Start();
  ASSERT_TRUE(PollAndWait());
  FDesktop->Focus("mail-password");
  ASSERT_TRUE(FPeers.WaitForReports(2));
  ASSERT_TRUE(PollAndWait());  // registers the form's handlers
  const int before = Passes();
  FPeers.QueueFill(FMail, test::MailLink, u"alice", u"first", false);
  FPeers.QueueFill(FMail, test::MailLink, u"bob", u"second", false);
  ASSERT_TRUE(WaitForPasses(before + 1));
  // The second may have come after the first pass began; then it woke one of its own.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (FDesktop->Value("mail-password") != u"second" && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(FDesktop->Value("mail-password"), u"second");
  EXPECT_EQ(FDesktop->Value("mail-login"), u"bob");
  EXPECT_FALSE(FPeers.FillQueued());
  EXPECT_LE(Passes(), before + 2);
  FAgent.reset();  // while its clock is still there
}

TEST_F(TileAgent, EventsAreReportedAsTheyArriveAndFillsAreCarriedOutInThePass) {
  Start();
  ASSERT_TRUE(PollAndWait());
  FDesktop->Focus("mail-password");
  ASSERT_TRUE(FPeers.WaitForReports(2));
  EXPECT_EQ(FPeers.Briefs(),
            (std::vector<std::u16string>{u"PasswordSelected " + FMail, u"Detected " + FMail}));
  ASSERT_TRUE(PollAndWait());  // registers the form's handlers
  FPeers.QueueFill(FMail, test::MailLink, u"alice", u"secret");
  ASSERT_TRUE(PollAndWait());
  EXPECT_FALSE(FPeers.FillQueued());
  EXPECT_EQ(FDesktop->Value("mail-login"), u"alice");
  EXPECT_EQ(FDesktop->Value("mail-password"), u"secret");
  FDesktop->Invoke("mail-submit");
  ASSERT_TRUE(FPeers.WaitForReports(3));
  EXPECT_EQ(FPeers.Briefs().back(), u"Submitted " + FMail + u" alice:secret");

  FDesktop->WaitForEvents();  // no delivery under way holds a form
  FAgent->Stop();
  EXPECT_EQ(FDesktop->SubscriptionCount(), 0u) << "every registration removed";
  std::lock_guard guard(FLog->Lock);
  EXPECT_EQ(FLog->Joined, 1);
  EXPECT_EQ(FLog->Left, 1);
  EXPECT_FALSE(FLog->SessionAliveWhenLeft) << "the session goes before the apartment is left";
}

TEST_F(TileAgent, ThePassComesEverySecondByTheClock) {
  kw::test::TTestClock clock;
  Start();
  ASSERT_TRUE(PollAndWait());
  FDesktop->Focus("mail-password");
  ASSERT_TRUE(FPeers.WaitForReports(2));
  clock.Advance(999);
  FDesktop->Focus("search");  // wakes the agent: not yet time for the pass
  ASSERT_TRUE(FPeers.WaitForReports(3));
  EXPECT_EQ(Passes(), 1);
  EXPECT_EQ(FDesktop->SubscriptionCount(), 1u) << "the form is not registered before the pass";
  clock.Advance(1);
  FDesktop->Focus("mail-password");
  ASSERT_TRUE(FPeers.WaitForReports(4));
  ASSERT_TRUE(WaitForPasses(2));
  EXPECT_EQ(FDesktop->SubscriptionCount(), 5u);
  FAgent->Stop();
}

TEST(TileAgentSetUp, AStepThatFailsIsTracedAndTriedAgainOnTheNextPass) {
  struct Case {
    const char* What;
    std::function<void(TBackendLog&, TSimDesktop&)> Fail;
    std::u16string Line;
  };
  const Case cases[] = {
      {"joining the apartment", [](TBackendLog& A, TSimDesktop&) { A.FailJoins = 2; }, u"not JoinApartment"},
      {"creating the session", [](TBackendLog& A, TSimDesktop&) { A.FailSessions = 2; },
       u"UIAutomation = nil"},
      {"a backend raising an error", [](TBackendLog& A, TSimDesktop&) { A.RaiseSessions = 2; },
       u"EXCEPTION !!!: no session today"},
      {"registering the focus handler",
       [](TBackendLog&, TSimDesktop& A) {
         TSimFault fault;
         fault.Call = TAutomationCall::AddEventHandler;
         fault.Times = 2;
         A.AddFault(fault);
       },
       u"not AddFocusChangedEventHandler"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TAgentRig rig;
    c.Fail(*rig.FLog, *rig.FDesktop);
    kw::test::TCapturingTraceListener capture(u"SetUp");
    rig.Start();
    ASSERT_TRUE(rig.PollAndWait());
    rig.FDesktop->Focus("mail-password");  // nobody listens yet
    ASSERT_TRUE(rig.PollAndWait());
    const auto lines = test::TraceLines(capture);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), c.Line), 2) << test::Joined(lines);
    EXPECT_TRUE(rig.FPeers.Reports().empty());
    rig.FDesktop->Focus("mail-password");
    ASSERT_TRUE(rig.FPeers.WaitForReports(2)) << "set up by the third attempt";
    rig.FAgent->Stop();
    EXPECT_EQ(rig.FDesktop->SubscriptionCount(), 0u);
    std::lock_guard guard(rig.FLog->Lock);
    EXPECT_FALSE(rig.FLog->AskedOutsideTheApartment);
    EXPECT_EQ(rig.FLog->Joined, 1);
    EXPECT_EQ(rig.FLog->Left, 1);
  }
}

TEST_F(TileAgent, AnAgentWithoutABackendCallsNothingAndStops) {
  auto settings = Settings();
  settings.Backend = nullptr;
  kw::test::TCapturingTraceListener capture(u"NoBackend");
  FAgent = std::make_unique<TTileAgent>(std::move(settings));
  ASSERT_TRUE(PollAndWait());
  FAgent->Stop();
  const auto lines = test::TraceLines(capture);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), u"UIAutomation = nil"), 2) << test::Joined(lines);
}

TEST_F(TileAgent, ABackendWithoutSessionsLeavesTheAgentIdleAndStoppable) {
  FLog->FailSessions = -1;
  Start();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(PollAndWait());
  FDesktop->Focus("mail-password");
  FDesktop->WaitForEvents();
  FAgent->Stop();
  EXPECT_TRUE(FPeers.Reports().empty());
  std::lock_guard guard(FLog->Lock);
  EXPECT_EQ(FLog->SessionsAsked, 4) << "at the start and on each pass";
  EXPECT_EQ(FLog->Left, 1);
}

// What the stopping thread's hook saw while it waited for the agent.
struct TPump {
  std::mutex Lock;
  std::condition_variable Changed;
  int Calls = 0;
  bool RegistrationsGone = false;
  bool Stopped = false;

  // Stops the agent on a thread of its own, as the main thread would.
  std::thread Stop(TTileAgent& AAgent) {
    return std::thread([this, &AAgent] {
      AAgent.Stop();
      std::lock_guard guard(Lock);
      Stopped = true;
      Changed.notify_all();
    });
  }
  bool HasStopped() {
    std::lock_guard guard(Lock);
    return Stopped;
  }

  std::function<void(uint32_t)> Hook(TSimDesktop& ADesktop) {
    return [this, &ADesktop](uint32_t AMilliseconds) {
      const bool gone = ADesktop.SubscriptionCount() == 0;
      {
        std::lock_guard guard(Lock);
        ++Calls;
        RegistrationsGone = gone;
      }
      Changed.notify_all();
      // As the main thread would wait for its next window message.
      std::this_thread::sleep_for(std::chrono::milliseconds(AMilliseconds));
    };
  }
  template <class TPredicate>
  bool WaitUntil(TPredicate APredicate) {
    std::unique_lock guard(Lock);
    return Changed.wait_for(guard, std::chrono::seconds(30), APredicate);
  }
};

TSimFault Hang(TAutomationCall ACall, std::string AKey) {
  TSimFault fault;
  fault.Call = ACall;
  fault.Key = std::move(AKey);
  fault.Hang = true;
  return fault;
}

TEST(TileAgentStop, TheStoppingThreadGoesOnPumpingWhileTheAgentIsInAPlatformCall) {
  TAgentRig rig;
  TPump pump;
  auto settings = rig.Settings();
  settings.WaitWhileStopping = pump.Hook(*rig.FDesktop);
  rig.FAgent = std::make_unique<TTileAgent>(std::move(settings));
  ASSERT_TRUE(rig.PollAndWait());
  rig.FDesktop->AddFault(Hang(TAutomationCall::FindAll, "mail"));
  rig.FDesktop->Focus("mail-password");
  rig.FDesktop->WaitUntilHanging(1);

  std::thread stopping = pump.Stop(*rig.FAgent);
  auto release = ScopeExit([&]() noexcept {
    rig.FDesktop->ReleaseHangs();
    stopping.join();
  });
  ASSERT_TRUE(pump.WaitUntil([&] { return pump.Calls >= 5 || pump.Stopped; }));
  EXPECT_FALSE(pump.HasStopped()) << "the agent is still in its call";
  release.Release();
  rig.FDesktop->ReleaseHangs();
  stopping.join();
  EXPECT_TRUE(pump.HasStopped());
  EXPECT_EQ(rig.FDesktop->SubscriptionCount(), 0u);
}

TEST(TileAgentStop, ACallbackThatHangsHoldsTheStopForItsBoundAndTheSessionNeverEndsOnItsThread) {
  TAgentRig rig;
  TPump pump;
  auto settings = rig.Settings();
  settings.WaitWhileStopping = pump.Hook(*rig.FDesktop);
  rig.FAgent = std::make_unique<TTileAgent>(std::move(settings));
  ASSERT_TRUE(rig.PollAndWait());
  rig.FDesktop->Focus("mail-password");
  ASSERT_TRUE(rig.FPeers.WaitForReports(2));
  ASSERT_TRUE(rig.PollAndWait());  // the form's handlers
  rig.FDesktop->Type("mail-login", u"alice");
  rig.FDesktop->Type("mail-password", u"secret");
  // The submit's callback reads the password box and hangs there, on the session's own
  // event thread, holding the form and through it the session.
  rig.FDesktop->AddFault(Hang(TAutomationCall::GetPattern, "mail-password"));
  rig.FDesktop->Invoke("mail-submit");
  rig.FDesktop->WaitUntilHanging(1);

  kw::test::TCapturingTraceListener capture(u"Drain");
  const auto start = std::chrono::steady_clock::now();
  std::thread stopping = pump.Stop(*rig.FAgent);
  auto release = ScopeExit([&]() noexcept {
    rig.FDesktop->ReleaseHangs();
    stopping.join();
  });
  // The hang is held until the stop has come back: the stop does not wait for it.
  ASSERT_TRUE(pump.WaitUntil([&] { return pump.Stopped; }));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::milliseconds(TTileAgent::DrainTimeout + 1500)) << "a bound of about a second";
  EXPECT_GE(took, std::chrono::milliseconds(TTileAgent::DrainTimeout - 100)) << "the callback had its chance";
  EXPECT_TRUE(pump.RegistrationsGone);
  const auto lines = test::TraceLines(capture);
  EXPECT_TRUE(test::ContainsInOrder(lines, {u"Metro events still under way at the stop"}))
      << test::Joined(lines);
  {
    std::lock_guard guard(rig.FLog->Lock);
    EXPECT_EQ(rig.FLog->Left, 1);
    EXPECT_EQ(rig.FLog->SessionsEnded, 0) << "kept while the callback may still hold it";
  }
  release.Release();
  rig.FDesktop->ReleaseHangs();
  stopping.join();
  rig.FDesktop->WaitForEvents();
  EXPECT_EQ(rig.FPeers.Reports().size(), 2u) << "the submit came after the stop";
  std::lock_guard guard(rig.FLog->Lock);
  EXPECT_EQ(rig.FLog->SessionsEnded, 0) << "never ended on the thread that delivered the callback";
}

// The user types and signs in while the agent is halted: the session's event threads hold
// the forms they deliver to, and with them the session, until their delivery is over. The
// session must end on the agent thread after they have stopped; ended on one of them, its
// end would join the thread it runs on and the process would end.
TEST(TileAgentStop, HaltingWhileTheUserTypesEndsTheSessionOnTheAgentThreadEveryTime) {
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TAgentRig rig(2);
    rig.Start();
    ASSERT_TRUE(rig.PollAndWait());
    rig.FDesktop->Focus("mail-password");
    ASSERT_TRUE(rig.FPeers.WaitForReports(2));
    ASSERT_TRUE(rig.PollAndWait());  // the form's handlers
    std::atomic<bool> halted{false};
    std::atomic<int> keysAfterHalt{0};
    std::thread user([&] {
      std::u16string typed;
      while (keysAfterHalt < 20) {
        typed += u'a';
        if (typed.size() > 12) typed.clear();
        rig.FDesktop->Type("mail-login", typed);
        rig.FDesktop->Type("mail-password", typed);
        if (typed.size() % 5 == 0) rig.FDesktop->Invoke("mail-submit");
        if (halted) ++keysAfterHalt;
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(round % 7));
    rig.FAgent->Stop();
    halted = true;
    user.join();
    rig.FDesktop->WaitForEvents();
    std::lock_guard guard(rig.FLog->Lock);
    EXPECT_EQ(rig.FLog->SessionsEnded, 1);
    EXPECT_EQ(rig.FLog->SessionEndThread, rig.FLog->AgentThread);
  }
}

TEST(TileAgentStop, RegistrationsGoOneByOneWhenTheyCannotGoAllAtOnce) {
  TAgentRig rig;
  rig.Start();
  ASSERT_TRUE(rig.PollAndWait());
  rig.FDesktop->Focus("mail-password");
  ASSERT_TRUE(rig.FPeers.WaitForReports(2));
  ASSERT_TRUE(rig.PollAndWait());
  ASSERT_EQ(rig.FDesktop->SubscriptionCount(), 5u);
  TSimFault fault;
  fault.Call = TAutomationCall::RemoveAllEventHandlers;
  rig.FDesktop->AddFault(fault);
  kw::test::TCapturingTraceListener capture(u"Removal");
  rig.FAgent->Stop();
  EXPECT_TRUE(test::ContainsInOrder(test::TraceLines(capture), {u"not RemoveAllEventHandlers"}));
  EXPECT_EQ(rig.FDesktop->SubscriptionCount(), 0u);
}

TEST(TileAgentStop, StoppingWhileEventsArriveFromSeveralThreads) {
  TAgentRig rig(4);
  rig.Start();
  ASSERT_TRUE(rig.PollAndWait());
  std::atomic<bool> stopped{false};
  std::atomic<int> stepsAfterStop{0};
  // The user, moving between two applications, typing and signing in.
  std::thread user([&] {
    std::mt19937 random(5);
    const char* const apps[] = {"mail", "news"};
    while (stepsAfterStop < 200) {
      const std::string app = apps[random() % 2];
      switch (random() % 5) {
        case 0:
          rig.FDesktop->Focus(app + "-login");
          break;
        case 1:
          rig.FDesktop->Focus(app + "-password");
          break;
        case 2:
          rig.FDesktop->Focus("search");
          break;
        case 3:
          rig.FDesktop->Type(app + "-login", u"user");
          break;
        case 4:
          rig.FDesktop->Invoke(app + "-submit");
          break;
      }
      if (stopped) ++stepsAfterStop;
      std::this_thread::yield();
    }
  });
  // Fill commands and passes asked for meanwhile, as the main thread would.
  std::thread mainThread([&] {
    while (!stopped) {
      rig.FPeers.QueueFill(rig.FMail, test::MailLink, u"alice", u"secret");
      rig.FAgent->Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // At least one command comes after the stop, whatever the loop was doing when it came.
    rig.FPeers.QueueFill(rig.FMail, test::MailLink, u"alice", u"secret");
    rig.FAgent->Poll();
  });
  ASSERT_TRUE(rig.FPeers.WaitForReports(20));
  rig.FAgent->Stop();
  const size_t reported = rig.FPeers.Reports().size();
  stopped = true;
  mainThread.join();
  user.join();
  rig.FDesktop->WaitForEvents();
  EXPECT_EQ(rig.FPeers.Reports().size(), reported);
  EXPECT_EQ(rig.FDesktop->SubscriptionCount(), 0u) << "nothing registered again while the user went on";
  EXPECT_TRUE(rig.FPeers.FillQueued()) << "a command queued after the stop is never taken";
  std::lock_guard guard(rig.FLog->Lock);
  EXPECT_EQ(rig.FLog->Left, 1);
  // Deliveries the platform had under way may have held a form, and so the session, past the
  // agent's end; once they are done, nothing holds it.
  EXPECT_TRUE(rig.FLog->Session.expired());
  EXPECT_EQ(rig.FLog->SessionEndThread, rig.FLog->AgentThread);
}

}  // namespace
}  // namespace kw::metro
