// The dispatcher to the main process, with this process as the agent and kwcore.exe, the
// reference main process, as the main process, found through the caption-button record.
#include "transport/win32/KeywardDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "CoreScenarios.h"
#include "WinTransportFixture.h"
#include "support/win32/MessagePump.h"
#include "support/win32/ReferenceMainProcess.h"
#include "support/win32/TestExchangeRecords.h"
#include "support/win32/UniqueNames.h"
#include "util/TextConversion.h"
#include "util/win32/HandleValue.h"

namespace kw::transport {
namespace {

using kw::test::TReferenceMainProcess;
using nlohmann::json;
using test::Entry;
using test::TWinSecretRequest;
using test::TWinTestNotice;
using test::TWinTestRequest;

class KeywardDispatcherTest : public test::TWinTransportTest {
 protected:
  // A main process that publishes its window in this test's caption-button record.
  json Scenario() const {
    json scenario = test::StandardScenario();
    scenario["captionButtonSection"] = Utf16ToUtf8(FRecords.CaptionButtonName);
    return scenario;
  }
  // What the main process would write; the test writes it too, as another process could.
  TCaptionButtonInfo Record() const { return FRecords.CaptionButton()->Info(); }

  static int ReceivedCount(TReferenceMainProcess& ACore, const char* AClass) {
    int count = 0;
    for (const json& line : ACore.Lines()) {
      if (line.value("event", "") == "received" && line.value("class", "") == AClass) ++count;
    }
    return count;
  }
  static bool WaitForReceived(TReferenceMainProcess& ACore, const char* AClass, int ACount) {
    return kw::test::PumpMessagesUntil([&] { return ReceivedCount(ACore, AClass) >= ACount; });
  }

  const kw::test::TTestExchangeRecords FRecords;
};

TEST_F(KeywardDispatcherTest, TheMainProcessIsFoundThroughTheCaptionButtonRecord) {
  TReferenceMainProcess core(Scenario());
  EXPECT_EQ(Record().hMainWindow(), HandleToUInt32(core.Window()));
  EXPECT_EQ(Record().dwPID(), core.Pid());

  TWinTestRequest request;
  ASSERT_TRUE(KeywardDispatcher().Dispatch(&request));
  EXPECT_EQ(request.Answer->Value(), 42u);
  TWinSecretRequest secret;
  secret.Password->SetValue(u"hunter2");
  ASSERT_TRUE(KeywardDispatcher().Dispatch(&secret));
  EXPECT_EQ(secret.Password->Value(), u"s3cret-back");
  TWinTestNotice notice;
  notice.Url->SetValue(u"posted");
  ASSERT_TRUE(KeywardDispatcher().Dispatch(&notice));
  EXPECT_TRUE(WaitForReceived(core, "TWinTestNotice", 1));
  EXPECT_EQ(&KeywardDispatcher(), &KeywardDispatcher());
}

TEST_F(KeywardDispatcherTest, AMainProcessRestartedWithANewWindowIsFoundAtTheNextDispatch) {
  HWND first = nullptr;
  {
    TReferenceMainProcess core(Scenario());
    first = core.Window();
    TWinTestRequest request;
    ASSERT_TRUE(KeywardDispatcher().Dispatch(&request));
  }
  // A main process that stops clears its window.
  EXPECT_EQ(Record().hMainWindow(), 0u);
  TWinTestRequest between;
  EXPECT_FALSE(KeywardDispatcher().Dispatch(&between));

  TReferenceMainProcess restarted(Scenario());
  ASSERT_NE(restarted.Window(), first);
  TWinSecretRequest secret;
  secret.Password->SetValue(u"hunter2");
  ASSERT_TRUE(KeywardDispatcher().Dispatch(&secret));
  EXPECT_EQ(secret.Password->Value(), u"s3cret-back");
  EXPECT_EQ(ReceivedCount(restarted, "TWinSecretRequest"), 1);
}

// A request, a notice and a request with a secret: none of them goes.
void ExpectEveryKindRefused() {
  TWinTestRequest request;
  TWinTestNotice notice;
  TWinSecretRequest secret;
  EXPECT_FALSE(KeywardDispatcher().Dispatch(&request));
  EXPECT_FALSE(KeywardDispatcher().Dispatch(&notice));
  EXPECT_FALSE(KeywardDispatcher().Dispatch(&secret));
}

TEST_F(KeywardDispatcherTest, WithoutAMainProcessASendFailsAtOnceAndAPostIsRefused) {
  ASSERT_EQ(Record().hMainWindow(), 0u);
  const uint64_t sectionsBefore = ThMappedObject::SectionsCreated();
  ExpectEveryKindRefused();
  // Nothing was written for them, and nothing was left to clean up.
  EXPECT_EQ(ThMappedObject::SectionsCreated(), sectionsBefore);
  EXPECT_EQ(MappingCloneManager().Count(), 0);
}

TEST_F(KeywardDispatcherTest, AStaleWindowOfAMainProcessThatWasKilledReceivesNothing) {
  TReferenceMainProcess core(Scenario());
  const uint32_t window = HandleToUInt32(core.Window());
  core.Process().Terminate();
  ASSERT_EQ(Record().hMainWindow(), window);
  ExpectEveryKindRefused();
  EXPECT_EQ(MappingCloneManager().Count(), 0);
}

// Any process of the session can write the record. A window there that is not the main
// process's gets what carries no secret, and nothing that does, even when the identifier
// beside it is the main process's: a window of this process, and one of a program that
// speaks the protocol as the main process does but is not it.
TEST_F(KeywardDispatcherTest, APlantedWindowReceivesNoSecrets) {
  test::TResponder responder(Listener());
  TReferenceMainProcess core(Scenario());
  json elsewhere = test::StandardScenario();
  elsewhere["captionButtonSection"] = Utf16ToUtf8(kw::test::UniqueObjectName(u"kwCaptionButtonInfo"));
  TReferenceMainProcess impostor(elsewhere, u"kwimpostor.exe");
  ASSERT_EQ(Record().dwPID(), core.Pid());

  Record().SethMainWindow(HandleToUInt32(Listener().Window()));
  TWinTestRequest request;
  request.Url->SetValue(u"plain");
  EXPECT_TRUE(KeywardDispatcher().Dispatch(&request));
  EXPECT_EQ(request.Answer->Value(), 1005u);
  TWinSecretRequest secret;
  secret.Url->SetValue(u"secret");
  secret.Password->SetValue(u"hunter2");
  const uint64_t sectionsBefore = ThMappedObject::SectionsCreated();
  EXPECT_FALSE(KeywardDispatcher().Dispatch(&secret));
  EXPECT_EQ(ThMappedObject::SectionsCreated(), sectionsBefore);
  EXPECT_EQ(responder.Received, std::vector<std::u16string>{u"plain"});
  EXPECT_EQ(responder.LastPassword, u"");

  Record().SethMainWindow(HandleToUInt32(impostor.Window()));
  TWinTestRequest toImpostor;
  EXPECT_TRUE(KeywardDispatcher().Dispatch(&toImpostor));
  EXPECT_EQ(toImpostor.Answer->Value(), 42u);
  EXPECT_FALSE(KeywardDispatcher().Dispatch(&secret));
  EXPECT_EQ(ReceivedCount(impostor, "TWinSecretRequest"), 0);

  // The main process's own window again: the secret goes.
  Record().SethMainWindow(HandleToUInt32(core.Window()));
  EXPECT_TRUE(KeywardDispatcher().Dispatch(&secret));
  EXPECT_EQ(secret.Password->Value(), u"s3cret-back");
}

// Threads of the agent report through the one dispatcher while the main process sends its
// own commands to the agent's window, which this thread answers, and while the record
// changes from one main process to another: every dispatch reaches one of them whole.
TEST_F(KeywardDispatcherTest, SeveralThreadsDispatchWhileCommandsArriveAndTheWindowChanges) {
  test::TResponder responder(Listener());
  TReferenceMainProcess first(Scenario());
  TReferenceMainProcess second(Scenario());
  const uint32_t windows[] = {HandleToUInt32(first.Window()), HandleToUInt32(second.Window())};
  constexpr int ThreadCount = 4;
  constexpr int DispatchesPerThread = 30;
  std::atomic<int> failed{0};
  std::atomic<int> running{ThreadCount};
  std::vector<std::thread> threads;
  for (int t = 0; t < ThreadCount; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < DispatchesPerThread; ++i) {
        if ((i + t) % 2 == 0) {
          TWinSecretRequest secret;
          secret.Password->SetValue(u"hunter2");
          if (!KeywardDispatcher().Dispatch(&secret) || secret.Password->Value() != u"s3cret-back") ++failed;
        } else {
          TWinTestRequest request;
          if (!KeywardDispatcher().Dispatch(&request) || request.Answer->Value() != 42u) ++failed;
        }
      }
      --running;
    });
  }
  const json command = {{"command", "send"},
                        {"class", "TWinTestRequest"},
                        {"properties", json::array({Entry("TtsStringProperty", "Url", "from core")})}};
  int commands = 0;
  // A few commands at least, however fast the threads are.
  while (running > 0 || commands < 4) {
    Record().SethMainWindow(windows[commands % 2]);
    const std::vector<json> lines = (commands % 2 == 0 ? first : second).Command(command);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[lines.size() - 2].value("ok", false));
    ++commands;
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(static_cast<int>(responder.Received.size()), commands);
  EXPECT_EQ(ReceivedCount(first, "TWinSecretRequest") + ReceivedCount(second, "TWinSecretRequest") +
                ReceivedCount(first, "TWinTestRequest") + ReceivedCount(second, "TWinTestRequest"),
            ThreadCount * DispatchesPerThread);
}

}  // namespace
}  // namespace kw::transport
