// The window transport between this process, as the agent, and kwcore.exe, the reference
// main process, each a real process under Wine.
#include <gtest/gtest.h>

#include "CoreScenarios.h"
#include "PropertyJson.h"
#include "WinTransportFixture.h"
#include "support/win32/MessagePump.h"
#include "support/win32/ReferenceMainProcess.h"
#include "transport/win32/WinDispatcher.h"
#include "transport/win32/WindowMessages.h"
#include "util/Exceptions.h"
#include "util/win32/HandleValue.h"

namespace kw::transport {
namespace {

using kw::test::FindProperty;
using kw::test::TReferenceMainProcess;
using nlohmann::json;
using test::Entry;
using test::TWinNonBlockingRequest;
using test::TWinSecretRequest;
using test::TWinShortRequest;
using test::TWinTestNotice;
using test::TWinTestRequest;

class CrossProcessTransport : public test::TWinTransportTest {
 protected:
  CrossProcessTransport() { Listener().SetQueueEnabled(true); }

  static TtsGlobalProcessWindowDispatcher To(const TReferenceMainProcess& ACore) {
    return TtsGlobalProcessWindowDispatcher::CreateFromPID(ACore.Pid());
  }
  // Waits until both sides hold no clone any more.
  static bool NoClonesLeft(TReferenceMainProcess& ACore) {
    return kw::test::PumpMessagesUntil(
        [&] { return MappingCloneManager().Count() == 0 && ACore.Stats().value("clones", -1) == 0; });
  }
  static json Received(TReferenceMainProcess& ACore, const char* AClass) {
    return ACore
        .WaitFor([&](const json& ALine) {
          return ALine.value("event", "") == "received" && ALine.value("class", "") == AClass;
        })
        .value_or(json());
  }
};

TEST_F(CrossProcessTransport, ASendGetsTheMainProcessesResultMergedBack) {
  TReferenceMainProcess core(test::StandardScenario());
  TWinTestRequest message;
  message.Url->SetValue(u"https://a.example/login");
  message.Answer->SetValue(5);
  ASSERT_TRUE(To(core).Dispatch(&message));
  EXPECT_EQ(message.Answer->Value(), 42u);
  EXPECT_EQ(message.Url->Value(), u"answered");

  const json received = Received(core, "TWinTestRequest");
  EXPECT_EQ(received.value("method", ""), "send");
  EXPECT_FALSE(received.value("queued", true));
  // Only what the sender modified travels, in its group's order.
  EXPECT_EQ(received.at("properties"),
            json::array({Entry("TtsStringProperty", "Url", "https://a.example/login"),
                         Entry("TtsDWORDProperty", "Answer", 5)}));
  EXPECT_TRUE(NoClonesLeft(core));
}

TEST_F(CrossProcessTransport, ASendTheMainProcessLeavesUnchangedKeepsTheSendersValues) {
  TReferenceMainProcess core(test::StandardScenario());
  TWinTestRequest message;
  message.Url->SetValue(u"none");
  message.Answer->SetValue(5);
  ASSERT_TRUE(To(core).Dispatch(&message));
  EXPECT_EQ(message.Url->Value(), u"none");
  EXPECT_EQ(message.Answer->Value(), 5u);
  EXPECT_TRUE(NoClonesLeft(core));
}

TEST_F(CrossProcessTransport, AQueuedSendIsAnsweredFromAnotherThreadOfTheMainProcess) {
  TReferenceMainProcess core(test::StandardScenario("TWinTestRequest"));
  TWinTestRequest message;
  message.Url->SetValue(u"later");
  ASSERT_TRUE(To(core).Dispatch(&message));
  EXPECT_EQ(message.Answer->Value(), 42u);
  EXPECT_TRUE(Received(core, "TWinTestRequest").value("queued", false));
  EXPECT_TRUE(core.WaitFor("answered"));
  EXPECT_TRUE(NoClonesLeft(core));
}

TEST_F(CrossProcessTransport, AQueuedSendNobodyAnswersFailsAfterItsTimeOut) {
  TReferenceMainProcess core(test::StandardScenario("TWinShortRequest"));
  TWinShortRequest message;
  message.Url->SetValue(u"never");
  EXPECT_FALSE(To(core).Dispatch(&message));
  EXPECT_EQ(message.Answer->Value(), 0u);
  EXPECT_TRUE(Received(core, "TWinShortRequest").value("queued", false));
  // The agent goes on working.
  TWinTestRequest next;
  EXPECT_TRUE(To(core).Dispatch(&next));
  EXPECT_EQ(next.Answer->Value(), 42u);
}

TEST_F(CrossProcessTransport, ANonBlockingSendKeepsAnsweringWhileItWaits) {
  test::TResponder responder(Listener());
  TReferenceMainProcess core(test::StandardScenario());
  TWinNonBlockingRequest message;
  message.Url->SetValue(u"pump");
  ASSERT_TRUE(To(core).Dispatch(&message));
  EXPECT_EQ(message.Answer->Value(), 42u);
  // The main process's own request reached this thread while it waited, and was answered.
  EXPECT_EQ(responder.Received, std::vector<std::u16string>{u"from core"});
  const std::optional<json> sent = core.WaitFor("sent");
  ASSERT_TRUE(sent);
  EXPECT_TRUE(sent->value("ok", false));
  EXPECT_EQ(*FindProperty(sent->at("properties"), "Answer"), Entry("TtsDWORDProperty", "Answer", 1009));
  EXPECT_TRUE(NoClonesLeft(core));
}

TEST_F(CrossProcessTransport, PostsGoBothWaysAndTheirClonesComeBack) {
  test::TResponder responder(Listener());
  TReferenceMainProcess core(test::StandardScenario());
  TWinTestNotice notice;
  notice.Url->SetValue(u"to core");
  ASSERT_TRUE(To(core).Dispatch(&notice));
  EXPECT_EQ(Received(core, "TWinTestNotice").value("method", ""), "post");

  const std::vector<json> lines =
      core.Command({{"command", "send"},
                    {"class", "TWinTestNotice"},
                    {"properties", json::array({Entry("TtsStringProperty", "Url", "to agent")})}});
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(kw::test::PumpMessagesUntil([&] { return !responder.Received.empty(); }));
  EXPECT_EQ(responder.Received, std::vector<std::u16string>{u"to agent"});
  EXPECT_TRUE(NoClonesLeft(core));
}

TEST_F(CrossProcessTransport, TheMainProcessesSendsAreAnsweredHere) {
  test::TResponder responder(Listener());
  TReferenceMainProcess core(test::StandardScenario());
  for (const char* className : {"TWinTestRequest", "TWinNonBlockingRequest"}) {
    SCOPED_TRACE(className);
    const std::vector<json> lines =
        core.Command({{"command", "send"},
                      {"class", className},
                      {"properties", json::array({Entry("TtsStringProperty", "Url", "abc")})}});
    ASSERT_GE(lines.size(), 2u);
    const json& sent = lines[lines.size() - 2];
    EXPECT_TRUE(sent.value("ok", false)) << sent;
    EXPECT_EQ(*FindProperty(sent.at("properties"), "Answer"), Entry("TtsDWORDProperty", "Answer", 1003));
    EXPECT_EQ(*FindProperty(sent.at("properties"), "Url"), Entry("TtsStringProperty", "Url", "answered:abc"));
  }
  EXPECT_TRUE(NoClonesLeft(core));
}

TEST_F(CrossProcessTransport, SecretsAreLoggedOnlyAsLengthAndFingerprint) {
  TReferenceMainProcess core(test::StandardScenario());
  TWinSecretRequest message;
  message.Password->SetValue(u"hunter2");
  ASSERT_TRUE(To(core).Dispatch(&message));
  EXPECT_EQ(message.Password->Value(), u"s3cret-back");
  const json received = Received(core, "TWinSecretRequest");
  const json* password = FindProperty(received.at("properties"), "Password");
  ASSERT_NE(password, nullptr);
  EXPECT_FALSE(password->contains("value"));
  EXPECT_EQ(password->at("secret"), json({{"length", 7}, {"fingerprint", kwcore::Fingerprint(u"hunter2")}}));
  for (const json& line : core.Lines()) EXPECT_EQ(line.dump().find("hunter2"), std::string::npos) << line;
}

TEST_F(CrossProcessTransport, ResultEventNamesAgreeForNumbersFrom2To31Up) {
  test::TResponder responder(Listener());
  TReferenceMainProcess core(test::StandardScenario("TWinTestRequest", 0));
  // Both sends wait on the event: the non-blocking one always, the queued one once queued.
  for (const uint32_t number : {0x80000000u, 3000000000u, 4294967293u}) {
    SCOPED_TRACE(number);
    ThMappedObject::SetNextMappingNameIDs({number, ThMappedObject::GenerateMappingNameID()});
    TWinNonBlockingRequest nonBlocking;
    EXPECT_TRUE(To(core).Dispatch(&nonBlocking));
    ThMappedObject::SetNextMappingNameIDs({number + 1, ThMappedObject::GenerateMappingNameID()});
    TWinTestRequest queued;
    EXPECT_TRUE(To(core).Dispatch(&queued));
    EXPECT_EQ(queued.Answer->Value(), 42u);
    // And the other way: this process signals the event the main process waits on.
    const std::vector<json> lines =
        core.Command({{"command", "send"}, {"class", "TWinNonBlockingRequest"}, {"numbers", {number - 1}}});
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[lines.size() - 2].value("ok", false));
  }
}

TEST_F(CrossProcessTransport, AnAnswerThatCannotBeReadFailsTheSend) {
  TReferenceMainProcess core(test::StandardScenario());
  for (const char16_t* spoilt : {u"signature", u"version", u"size", u"missing"}) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(spoilt)));
    TWinTestRequest message;
    message.Url->SetValue(spoilt);
    EXPECT_FALSE(To(core).Dispatch(&message));
    EXPECT_EQ(message.Answer->Value(), 0u);
    EXPECT_TRUE(core.WaitFor("spoilt"));
  }
  TWinTestRequest truncated;
  truncated.Url->SetValue(u"truncated");
  EXPECT_THROW(To(core).Dispatch(&truncated), EReadError);
  // And the agent goes on.
  TWinTestRequest next;
  EXPECT_TRUE(To(core).Dispatch(&next));
  EXPECT_EQ(next.Answer->Value(), 42u);
}

TEST_F(CrossProcessTransport, AMainProcessThatIsNotThereIsNotReachedAndNothingIsMadeForIt) {
  uint32_t pid = 0;
  {
    TReferenceMainProcess core(test::StandardScenario());
    pid = core.Pid();
  }
  const uint64_t sectionsBefore = ThMappedObject::SectionsCreated();
  const TtsGlobalProcessWindowDispatcher dispatcher = TtsGlobalProcessWindowDispatcher::CreateFromPID(pid);
  EXPECT_EQ(dispatcher.DestinationWnd(), nullptr);
  EXPECT_EQ(ThMappedObject::SectionsCreated(), sectionsBefore);
  TWinTestRequest message;
  EXPECT_FALSE(TtsGlobalProcessWindowDispatcher::CreateFromPID(pid).Dispatch(&message));
}

TEST_F(CrossProcessTransport, AMainProcessKilledInTheMiddleOfARequestFailsIt) {
  {
    TReferenceMainProcess core(test::StandardScenario());
    TWinTestRequest message;
    message.Url->SetValue(u"exit");
    EXPECT_FALSE(To(core).Dispatch(&message));
    EXPECT_EQ(core.Process().WaitForExit(), 3u);
  }
  TReferenceMainProcess next(test::StandardScenario());
  TWinTestRequest message;
  EXPECT_TRUE(To(next).Dispatch(&message));
}

TEST_F(CrossProcessTransport, AStaleWindowOfAMainProcessThatWasKilledIsNotReached) {
  TReferenceMainProcess core(test::StandardScenario());
  // Held open here, the section outlives its process and names its dead window.
  const TtsGlobalProcessWindowMappedObject published(ExistingSection, core.Pid());
  const HWND window = published.Info().ListenerWnd();
  ASSERT_EQ(window, core.Window());
  core.Process().Terminate();
  EXPECT_EQ(TtsGlobalProcessWindowDispatcher::CreateFromPID(core.Pid()).DestinationWnd(), window);
  TWinTestRequest request;
  TWinTestNotice notice;
  EXPECT_FALSE(TtsGlobalProcessWindowDispatcher::CreateFromPID(core.Pid()).Dispatch(&request));
  EXPECT_FALSE(TtsWinDispatcher(window).Dispatch(&notice));
  EXPECT_EQ(MappingCloneManager().Count(), 0);
}

TEST_F(CrossProcessTransport, AMainProcessThatDoesNotPumpHoldsASendNoLongerThanItsTimeOut) {
  TReferenceMainProcess core(test::StandardScenario());
  ASSERT_TRUE(core.Process().WriteInput(R"({"command":"hold","ms":2000})"
                                        "\n"));
  ASSERT_TRUE(core.WaitFor("holding"));
  TWinShortRequest message;
  EXPECT_FALSE(To(core).Dispatch(&message));
  // Once it pumps again, it answers.
  TWinTestRequest next;
  EXPECT_TRUE(To(core).Dispatch(&next));
  EXPECT_EQ(next.Answer->Value(), 42u);
}

TEST_F(CrossProcessTransport, ASendWhoseResultEventCannotBeMadeFailsBeforeAnythingIsSent) {
  TReferenceMainProcess core(test::StandardScenario());
  const uint32_t number = ThMappedObject::GenerateMappingNameID();
  // A mutex holds the event's name, so the system refuses the event.
  const unique_handle squatter(::CreateMutexW(
      nullptr, FALSE, reinterpret_cast<const wchar_t*>(ResultPreparedEventName(number).c_str())));
  ASSERT_TRUE(squatter);
  ThMappedObject::SetNextMappingNameIDs({number});
  TWinTestRequest refused;
  refused.Url->SetValue(u"refused");
  EXPECT_FALSE(To(core).Dispatch(&refused));
  TWinTestRequest next;
  next.Url->SetValue(u"next");
  ASSERT_TRUE(To(core).Dispatch(&next));
  // The main process saw only the second.
  const json received = Received(core, "TWinTestRequest");
  EXPECT_EQ(received.at("properties").at(0).at("value"), "next");
}

}  // namespace
}  // namespace kw::transport
