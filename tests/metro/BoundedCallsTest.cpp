#include "metro/BoundedCalls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "support/Gate.h"
#include "support/TestClock.h"
#include "util/ScopeExit.h"

namespace kw::metro {
namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

// An application that does not answer: a call into it waits at the gate. Shared with the
// calls into it, which may outlive the test's frame.
using THungApplication = kw::test::TGate;

constexpr TApplication Mail{1, 100};
constexpr TApplication News{2, 200};

TBoundedCalls::TSettings Settings(uint32_t ATimeoutMs = 200) {
  TBoundedCalls::TSettings settings;
  settings.TimeoutMs = ATimeoutMs;
  return settings;
}

TEST(BoundedCalls, ACallThatReturnsInTimeGivesItsResultOnAWorkerThread) {
  TBoundedCalls calls(Settings());
  const auto result = calls.Call(Mail, [](TBoundedCalls::TScope&) { return std::this_thread::get_id(); });
  ASSERT_TRUE(result);
  EXPECT_NE(*result, std::this_thread::get_id());
  // The worker is kept for the next call.
  const auto again = calls.Call(Mail, [](TBoundedCalls::TScope&) { return std::this_thread::get_id(); });
  EXPECT_EQ(again, result);
  EXPECT_EQ(calls.Counts().Workers, 1u);
}

TEST(BoundedCalls, AnApplicationThatDoesNotAnswerCostsOneTimeOutAndIsSkippedUntilItAnswersAgain) {
  kw::test::TTestClock clock;
  const auto mail = std::make_shared<THungApplication>();
  auto open = ScopeExit([mail]() noexcept { mail->Open(); });
  std::atomic<int> asked{0};
  std::atomic<bool> answers{false};
  auto settings = Settings();
  settings.Answers = [&](const TApplication& AApplication) {
    EXPECT_EQ(AApplication.Probe, Mail.Probe);
    ++asked;
    return answers.load();
  };
  TBoundedCalls calls(settings);
  const auto start = TClock::now();
  EXPECT_FALSE(calls.Run(Mail, [mail](TBoundedCalls::TScope&) { mail->Wait(); }));
  const auto took = TClock::now() - start;
  EXPECT_GE(took, 190ms);
  EXPECT_LT(took, 2000ms);
  // Skipped at once from now on, without a call and without asking, until the probe is due.
  const auto skipped = TClock::now();
  for (int i = 0; i < 20; ++i)
    EXPECT_FALSE(calls.Run(Mail, [mail](TBoundedCalls::TScope&) { mail->Wait(); }));
  EXPECT_LT(TClock::now() - skipped, 150ms);
  EXPECT_EQ(mail->Waiting(), 1);
  EXPECT_EQ(asked, 0);
  // Another application is served meanwhile, by a new worker.
  EXPECT_EQ(calls.Call(News, [](TBoundedCalls::TScope&) { return 7; }), 7);
  // Asked when the probe is due; it still does not answer, and the next ask waits longer.
  clock.Advance(1000);
  EXPECT_FALSE(calls.Run(Mail, [](TBoundedCalls::TScope&) {}));
  EXPECT_EQ(asked, 1);
  clock.Advance(1000);
  EXPECT_FALSE(calls.Run(Mail, [](TBoundedCalls::TScope&) {}));
  EXPECT_EQ(asked, 1) << "not yet: twice the wait";
  clock.Advance(1000);
  answers = true;
  EXPECT_TRUE(calls.Run(Mail, [](TBoundedCalls::TScope&) {}));
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(calls.Run(Mail, [](TBoundedCalls::TScope&) {})) << "answered in time: nothing to ask";
  EXPECT_EQ(asked, 2);
  const auto counts = calls.Counts();
  EXPECT_EQ(counts.TimedOut, 1u);
  EXPECT_EQ(counts.GivenUp, 1u);
  mail->Open();
  EXPECT_TRUE(calls.WaitUntilNoneGivenUp(30000));
}

TEST(BoundedCalls, ATimeOutCountsAgainstTheApplicationTheJobHadGoneOnTo) {
  const auto news = std::make_shared<THungApplication>();
  auto open = ScopeExit([news]() noexcept { news->Open(); });
  TBoundedCalls calls(Settings());
  EXPECT_FALSE(calls.Run(Mail, [news](TBoundedCalls::TScope& AScope) {
    if (AScope.Enter(News)) news->Wait();
  }));
  EXPECT_FALSE(calls.Skipped(Mail));
  EXPECT_TRUE(calls.Skipped(News));
  // A job that goes past the application that does not answer is told to leave it out.
  const auto visited = calls.Call(Mail, [](TBoundedCalls::TScope& AScope) {
    return std::pair{AScope.Enter(News), AScope.Enter(TApplication{3, 300})};
  });
  EXPECT_EQ(visited, std::pair(false, true));
}

TEST(BoundedCalls, AJobThatRanOutOfTimeInAnApplicationItHadJustReachedDoesNotMarkIt) {
  const auto news = std::make_shared<THungApplication>();
  auto open = ScopeExit([news]() noexcept { news->Open(); });
  TBoundedCalls calls(Settings(200));
  EXPECT_FALSE(calls.Run(Mail, [news](TBoundedCalls::TScope& AScope) {
    // Slow in the first, answering application; the second is reached with little time left.
    std::this_thread::sleep_for(180ms);
    if (AScope.Enter(News)) news->Wait();
  }));
  EXPECT_FALSE(calls.Skipped(Mail));
  EXPECT_FALSE(calls.Skipped(News)) << "it had too little of the time to tell";
}

TEST(BoundedCalls, AnUnknownApplicationIsNeverSkipped) {
  const auto unknown = std::make_shared<THungApplication>();
  auto open = ScopeExit([unknown]() noexcept { unknown->Open(); });
  TBoundedCalls calls(Settings(100));
  EXPECT_FALSE(calls.Run({}, [unknown](TBoundedCalls::TScope&) { unknown->Wait(); }));
  EXPECT_FALSE(calls.Skipped({}));
  EXPECT_EQ(calls.Call({}, [](TBoundedCalls::TScope&) { return 1; }), 1);
}

TEST(BoundedCalls, TheInterruptionEndsTheCallUnderWayAtOnceAndRefusesTheNextButTheCleanUp) {
  const auto mail = std::make_shared<THungApplication>();
  auto open = ScopeExit([mail]() noexcept { mail->Open(); });
  auto interruption = std::make_shared<TCallInterruption>();
  auto settings = Settings(30000);
  settings.Interruption = interruption;
  TBoundedCalls calls(settings);
  TClock::time_point end;
  std::thread caller([&] {
    EXPECT_FALSE(calls.Run(Mail, [mail](TBoundedCalls::TScope&) { mail->Wait(); }));
    end = TClock::now();
  });
  while (mail->Waiting() == 0) std::this_thread::sleep_for(1ms);
  const auto interrupted = TClock::now();
  interruption->Interrupt();
  caller.join();
  EXPECT_LT(end - interrupted, 500ms);
  EXPECT_FALSE(calls.Skipped(Mail)) << "a call cut short by the stop says nothing of the application";
  std::atomic<bool> ran{false};
  EXPECT_FALSE(calls.Run(News, [&](TBoundedCalls::TScope&) { ran = true; }));
  EXPECT_FALSE(ran);
  EXPECT_TRUE(calls.Run(
      News, [&](TBoundedCalls::TScope&) { ran = true; }, TBoundedCalls::TKind::Cleanup));
  EXPECT_TRUE(ran);
  // A clean-up that does not return is bounded by the clean-up's own deadline.
  const auto news = std::make_shared<THungApplication>();
  auto openNews = ScopeExit([news]() noexcept { news->Open(); });
  const auto start = TClock::now();
  EXPECT_FALSE(calls.Run(
      News, [news](TBoundedCalls::TScope&) { news->Wait(); }, TBoundedCalls::TKind::Cleanup));
  EXPECT_LT(TClock::now() - start, 5000ms);
}

TEST(BoundedCalls, WorkersGivenUpOnAreBoundedAndEndWhenTheirCallsReturn) {
  std::atomic<int> started{0}, ended{0};
  auto settings = Settings(50);
  settings.MaxWorkers = 2;
  settings.ThreadStart = [&] { ++started; };
  settings.ThreadEnd = [&] { ++ended; };
  const auto hung = std::make_shared<THungApplication>();
  auto open = ScopeExit([hung]() noexcept { hung->Open(); });
  auto calls = std::make_unique<TBoundedCalls>(settings);
  // Unknown applications, so that nothing is skipped: each call takes a worker of its own.
  EXPECT_FALSE(calls->Run({}, [hung](TBoundedCalls::TScope&) { hung->Wait(); }));
  EXPECT_FALSE(calls->Run({}, [hung](TBoundedCalls::TScope&) { hung->Wait(); }));
  EXPECT_EQ(calls->Counts().GivenUp, 2u);
  std::atomic<bool> ran{false};
  EXPECT_FALSE(calls->Run({}, [&](TBoundedCalls::TScope&) { ran = true; })) << "no worker left";
  EXPECT_FALSE(ran);
  // The pool goes while its workers are still in their calls, which share what they use.
  calls.reset();
  hung->Open();
  for (int i = 0; i < 300 && ended < 2; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(started, 2);
  EXPECT_EQ(ended, 2);
}

TEST(BoundedCalls, TextThatACallGivenUpOnReturnsLaterIsDroppedThere) {
  const auto mail = std::make_shared<THungApplication>();
  auto open = ScopeExit([mail]() noexcept { mail->Open(); });
  TBoundedCalls calls(Settings(50));
  auto returned = std::make_shared<std::atomic<bool>>(false);
  const auto value = calls.Call(Mail, [mail, returned](TBoundedCalls::TScope&) {
    mail->Wait();
    *returned = true;
    return std::optional<TPropertyValue>(std::u16string(u"correct horse battery staple"));
  });
  EXPECT_FALSE(value);
  mail->Open();
  EXPECT_TRUE(calls.WaitUntilNoneGivenUp(30000));
  EXPECT_TRUE(*returned);
}

}  // namespace
}  // namespace kw::metro
