// TileAgent.exe among real processes under Wine: kwcore.exe as the main process, the test
// sign-in application as the Store application, and the test as the user.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "AgentScene.h"
#include "PropertyJson.h"
#include "metro/BoundedCalls.h"
#include "shell/win32/OneInstance.h"
#include "support/win32/MessagePump.h"
#include "transport/win32/ExchangeRecordSections.h"
#include "util/TextConversion.h"
#include "util/win32/HandleValue.h"

namespace kw::e2e {
namespace {

using nlohmann::json;
using signin::IdLogin;
using signin::IdPassword;
using signin::IdSubmit;

// How long a halted agent may take to end: the halting process gives it this long to answer,
// and the agent itself stops within about one polling second.
constexpr uint32_t kHaltBoundMs = shell::ThOneInstance::HaltTimeout;

std::string Utf8(std::u16string_view AText) { return kwcore::ToUtf8(AText); }

json RectOf(HWND AControl) {
  RECT rect{};
  ::GetWindowRect(AControl, &rect);
  return json::array({rect.left, rect.top, rect.right, rect.bottom});
}

json Value(const json& AReceived, std::string_view AName) {
  const json* value = PropertyValue(AReceived, AName);
  return value ? *value : json();
}

// The guard window the block names; null for none.
HWND PublishedGuard() {
  const unique_handle mapping(::OpenFileMappingW(
      FILE_MAP_READ, FALSE, reinterpret_cast<const wchar_t*>(TAgentProcess::OneInstanceBlockName().c_str())));
  if (!mapping) return nullptr;
  const unique_view view(::MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 4));
  return view ? WindowFromUInt32(*static_cast<const volatile uint32_t*>(view.Get())) : nullptr;
}

DWORD OwnerOf(HWND AWindow) {
  DWORD process = 0;
  if (AWindow) ::GetWindowThreadProcessId(AWindow, &process);
  return process;
}

class TileAgentEndToEnd : public testing::Test {
 protected:
  TAgentScene FScene;
};

TEST_F(TileAgentEndToEnd, FocusingThePasswordBoxReportsTheFormSelectedThenDetected) {
  auto& app = FScene.StartSignInApp();
  app.Focus(IdPassword);
  const auto selected = FScene.WaitForReceived("TkwmTryToFillAccountInfo");
  const auto detected = FScene.WaitForReceived("TkwmTryToFillAccountInfo");
  ASSERT_TRUE(selected && detected);
  const std::string link = Utf8(metro::test::TSignInAppProcess::ImagePath());
  for (const auto& [report, showChooseLoginDialogOnly] : {std::pair{*selected, true}, std::pair{*detected, false}}) {
    SCOPED_TRACE(report.dump());
    EXPECT_EQ(Value(report, "ShowChooseLoginDialogOnly"), showChooseLoginDialogOnly);
    EXPECT_FALSE(Value(report, "ID").get<std::string>().empty());
    EXPECT_TRUE(SameText(kwcore::FromUtf8(Value(report, "Link").get<std::string>()), kwcore::FromUtf8(link)));
    EXPECT_EQ(Value(report, "Rect"), RectOf(app.Control(IdPassword)));
  }
  EXPECT_EQ(Value(*selected, "ID"), Value(*detected, "ID"));
  // The main process finds the agent by the identifier the agent publishes before its reports.
  const transport::TCaptionButtonInfoMappedObject captionButton;
  EXPECT_EQ(captionButton.Info().dwTileAgentPID(), FScene.Agent().Pid());
}

TEST_F(TileAgentEndToEnd, TypingAndSigningInReportsWhatWasTypedAndTheLogKeepsNoPassword) {
  auto& app = FScene.StartSignInApp();
  const std::u16string id = FScene.DetectForm();
  ASSERT_FALSE(id.empty());
  const std::u16string link = metro::test::TSignInAppProcess::ImagePath();
  // A command for another application writes nothing; its pass registers the form's handlers.
  EXPECT_FALSE(FScene.Fill(id, u"C:\\Other\\App.exe", u"mallory", u"not-for-this-form"));
  EXPECT_EQ(app.Value(IdLogin), u"");

  const std::u16string password = u"Tr0ub4dor&3 typed";
  app.Type(IdLogin, u"alice@contoso.com");
  app.Type(IdPassword, password);
  app.Invoke(IdSubmit);
  const auto submitted = FScene.WaitForReceived("TkwmMetroInvokedEvent");
  ASSERT_TRUE(submitted);
  EXPECT_EQ(Value(*submitted, "ID"), Utf8(id));
  EXPECT_TRUE(SameText(kwcore::FromUtf8(Value(*submitted, "Link").get<std::string>()), link));
  EXPECT_EQ(Value(*submitted, "Login"), "alice@contoso.com");
  // What the platform hands out of the password box: Wine's accessibility layer, like any
  // other process, cannot read one, so the password travels empty.
  EXPECT_EQ(Value(*submitted, "Password"), (json{{"length", 0}, {"fingerprint", kwcore::Fingerprint(u"")}}));

  const std::u16string log = FScene.AgentLog().Text();
  EXPECT_NE(log.find(u"alice@contoso.com"), std::u16string::npos) << "the login is logged";
  EXPECT_EQ(log.find(password), std::u16string::npos);
  EXPECT_EQ(log.find(u"not-for-this-form"), std::u16string::npos);
}

TEST_F(TileAgentEndToEnd, AChosenLoginFromTheMainProcessIsWrittenIntoTheFormThatTheUserThenSubmits) {
  auto& app = FScene.StartSignInApp();
  const std::u16string id = FScene.DetectForm();
  ASSERT_FALSE(id.empty());
  const std::u16string link = metro::test::TSignInAppProcess::ImagePath();
  const std::u16string password = u"filled-by-the-agent";
  EXPECT_TRUE(FScene.Fill(id, link, u"bob@contoso.com", password));
  EXPECT_EQ(app.Value(IdLogin), u"bob@contoso.com");
  EXPECT_EQ(app.Value(IdPassword), password);
  app.Invoke(IdSubmit);
  const auto submitted = FScene.WaitForReceived("TkwmMetroInvokedEvent");
  ASSERT_TRUE(submitted);
  EXPECT_EQ(Value(*submitted, "Login"), "bob@contoso.com");
  EXPECT_EQ(FScene.AgentLog().Text().find(password), std::u16string::npos);
}

TEST_F(TileAgentEndToEnd, AFillSentByAnotherProcessFillsNothing) {
  auto& app = FScene.StartSignInApp();
  const std::u16string id = FScene.DetectForm();
  ASSERT_FALSE(id.empty());
  const std::u16string link = metro::test::TSignInAppProcess::ImagePath();
  // A process that plays the main process sends the fill no main process ever sends.
  const auto entry = [](const char* AClass, const char* AName, json AValue) {
    return json{{"class", AClass}, {"name", AName}, {"value", std::move(AValue)}};
  };
  FScene.MainProcess().Command(
      {{"command", "send"},
       {"class", "TkwmFill"},
       {"properties", json::array({entry("TtsStringProperty", "ID", Utf8(id)),
                                   entry("TtsStringProperty", "Link", Utf8(link)),
                                   entry("TtsStringProperty", "Login", "mallory"),
                                   entry("TtsStringProperty", "Password", "not-yours"),
                                   entry("TtsBooleanProperty", "AutoSubmit", true)})}});
  ASSERT_TRUE(FScene.AgentLog().WaitFor(u"<Incoming message>: kwmFill from another process, dropped"));
  // The agent's own fill after it is carried out, so the dropped one had its passes too.
  EXPECT_FALSE(FScene.Fill(id, u"C:\\Other\\App.exe", u"", u""));
  EXPECT_EQ(app.Value(IdLogin), u"");
  EXPECT_EQ(app.Value(IdPassword), u"");
  EXPECT_EQ(
      FScene.AgentLog().Count(u"FillAuthForm: FormID: " + id + u", Link: [" + link + u"], Result: True"), 0u);
}

TEST_F(TileAgentEndToEnd, ClosingTheWindowDropsTheForm) {
  auto& app = FScene.StartSignInApp();
  const std::u16string id = FScene.DetectForm();
  ASSERT_FALSE(id.empty());
  const std::u16string link = metro::test::TSignInAppProcess::ImagePath();
  ASSERT_FALSE(FScene.Fill(id, u"C:\\Other\\App.exe", u"", u""));  // the form's handlers registered
  app.Close();
  // The next pass finds the closed form no longer standing and drops it; it was the focused
  // one, so the dialogs opened for it are told to close, on the main thread.
  const std::u16string closed = u" ------------------- UIA_Window_WindowClosedEventId --------------";
  const std::u16string lostFocus = u"OLD: " + id + u", NEW: ";
  ASSERT_TRUE(FScene.AgentLog().WaitFor(u"<Incoming message>: kwmMetroFormLostFocusNotifyEvent"));
  const auto messages = FScene.AgentLog().Messages();
  const auto closedAt = std::find(messages.begin(), messages.end(), closed);
  EXPECT_NE(std::find(closedAt, messages.end(), lostFocus), messages.end()) << "the form lost the focus as it went";
  EXPECT_FALSE(FScene.Fill(id, link, u"bob", u"gone")) << "no form of that identifier any more";
}

TEST_F(TileAgentEndToEnd, ASecondStartActivatesTheFirstAndEnds) {
  const HWND guard = PublishedGuard();
  ASSERT_EQ(OwnerOf(guard), FScene.Agent().Pid());
  TAgentProcess second;
  EXPECT_EQ(second.Process().WaitForExit(), 0u);
  EXPECT_EQ(PublishedGuard(), guard) << "the first instance still answers for the installation";
  EXPECT_TRUE(FScene.Agent().Process().IsRunning());
  DWORD_PTR reply = 0;
  ASSERT_TRUE(::SendMessageTimeoutW(guard, shell::UM_APPLICATION_ACTIVATE(), 0, 0, SMTO_ABORTIFHUNG,
                                    kw::test::kTestDeadlineMs, &reply));
  EXPECT_EQ(static_cast<LRESULT>(reply), shell::ActivateReply());
  EXPECT_EQ(FScene.AgentLog().Count(u"TTileAgent: watching the desktop"), 1u) << "one agent";
}

TEST_F(TileAgentEndToEnd, HaltEndsTheRunningAgentWithinItsBoundWhileEventsArrive) {
  auto& app = FScene.StartSignInApp();
  ASSERT_FALSE(FScene.DetectForm().empty());
  // Focus changes still on their way when the halt comes.
  for (int i = 0; i < 5; ++i) {
    app.Focus(IdLogin);
    app.Focus(IdPassword);
  }
  EXPECT_EQ(RunHalt(), 0u);
  EXPECT_EQ(FScene.Agent().Process().WaitForExit(kHaltBoundMs), 0u);
  EXPECT_EQ(PublishedGuard(), nullptr) << "the next start becomes the first instance";
  const transport::TCaptionButtonInfoMappedObject captionButton;
  EXPECT_EQ(captionButton.Info().dwTileAgentPID(), 0u) << "the main process looks for no agent that has ended";
}

using TSteadyClock = std::chrono::steady_clock;

std::chrono::milliseconds Since(TSteadyClock::time_point AStart) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(TSteadyClock::now() - AStart);
}

// What a hung application may cost a step: one call's bound, and the step's own work under a
// loaded Wine.
constexpr auto kHungStepBound = std::chrono::milliseconds(metro::TBoundedCalls::DefaultTimeoutMs + 3000);
// The agent ends within 2 s of the halt; the halting process's start and the agent's own end
// under a loaded Wine come on top.
constexpr uint32_t kAgentHaltBoundMs = 5000;

// The application stops answering with its form detected and registered, and never answers
// again until the test has shown every bound and kills it.
TEST_F(TileAgentEndToEnd, AnApplicationThatHangsCostsEachStepABoundAndTheHaltEndsWell) {
  auto& mail = FScene.StartSignInApp();
  const std::u16string id = FScene.DetectForm(mail);
  ASSERT_FALSE(id.empty());
  const std::u16string link = metro::test::TSignInAppProcess::ImagePath();
  ASSERT_FALSE(FScene.Fill(id, u"C:\\Other\\App.exe", u"", u""));  // the form's handlers registered
  auto& news = FScene.StartSignInApp();
  ASSERT_TRUE(mail.Hang());

  // The fill for the hung application's form: refused once its call has timed out.
  auto start = TSteadyClock::now();
  EXPECT_FALSE(FScene.Fill(id, link, u"alice", u"for-the-hung-one"));
  EXPECT_LT(Since(start), kHungStepBound) << "the fill";

  // The focus goes to the other application, whose form is found as ever.
  start = TSteadyClock::now();
  const std::u16string other = FScene.DetectForm(news);
  EXPECT_FALSE(other.empty());
  EXPECT_NE(other, id);
  EXPECT_LT(Since(start), kHungStepBound) << "the other application's detection";
  EXPECT_TRUE(FScene.Fill(other, link, u"bob", u"for-the-other-one"));
  EXPECT_EQ(news.Value(IdLogin), u"bob");

  // The halt, while the hung application still holds its window.
  start = TSteadyClock::now();
  EXPECT_EQ(RunHalt(), 0u);
  EXPECT_EQ(FScene.Agent().Process().WaitForExit(kHaltBoundMs), 0u);
  EXPECT_LT(Since(start), std::chrono::milliseconds(kAgentHaltBoundMs)) << "the halt";
  mail.Kill();
}

// The halt comes while the agent waits in a call into the hung application: the call is cut
// short and the agent ends within its bound.
TEST_F(TileAgentEndToEnd, HaltingWhileTheAgentWaitsForAHungApplicationEndsWithinTheBound) {
  auto& mail = FScene.StartSignInApp();
  const std::u16string id = FScene.DetectForm(mail);
  ASSERT_FALSE(id.empty());
  ASSERT_TRUE(mail.Hang());
  const std::u16string link = metro::test::TSignInAppProcess::ImagePath();
  // The fill makes the agent read the form again: its first call waits for the application.
  FScene.SendFill(id, link, u"alice", u"x");
  // Well inside the call's bound: the agent is still waiting for the application.
  std::this_thread::sleep_for(std::chrono::milliseconds(metro::TBoundedCalls::DefaultTimeoutMs / 3));
  const auto start = TSteadyClock::now();
  EXPECT_EQ(RunHalt(), 0u);
  EXPECT_EQ(FScene.Agent().Process().WaitForExit(kHaltBoundMs), 0u);
  EXPECT_LT(Since(start), std::chrono::milliseconds(kAgentHaltBoundMs));
  const std::u16string refused = u"FillAuthForm: FormID: " + id + u", Link: [" + link + u"], Result: False";
  EXPECT_EQ(FScene.AgentLog().Count(refused), 1u) << "the fill under way when the halt came wrote nothing";
  mail.Kill();
}

// Fifty halts in a row while the user types into the detected form: the agent's event
// threads are under way at each halt, and each halt must end the agent with exit code 0.
TEST_F(TileAgentEndToEnd, FiftyHaltsWhileTheUserTypesEachEndWithExitCodeZero) {
  auto& app = FScene.StartSignInApp();
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE("halt " + std::to_string(round + 1));
    if (round > 0) {
      // Away from the password box while no agent watches, so that the next agent sees the
      // focus come to it.
      app.Focus(IdSubmit);
      FScene.RestartAgent();
    }
    const std::u16string id = FScene.DetectForm(app);
    ASSERT_FALSE(id.empty());
    ASSERT_FALSE(FScene.Fill(id, u"C:\\Other\\App.exe", u"", u""));  // the form's handlers registered
    std::atomic<bool> halted{false};
    std::thread user([&] {
      std::u16string typed;
      // Types on after the halt, so that events are still on their way as the agent ends.
      for (int keys = 0; !halted || keys < 10; keys += halted ? 1 : 0) {
        typed += u'a';
        if (typed.size() > 20) typed.clear();
        app.Type(IdLogin, typed);
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + round % 5 * 10));
    const auto start = TSteadyClock::now();
    const std::optional<uint32_t> halt = RunHalt();
    const std::optional<uint32_t> agent = FScene.Agent().Process().WaitForExit(kHaltBoundMs);
    const auto took = Since(start);
    halted = true;
    user.join();
    EXPECT_EQ(halt, 0u);
    EXPECT_EQ(agent, 0u) << "TileAgent.exe's exit code";
    EXPECT_LT(took, std::chrono::milliseconds(kAgentHaltBoundMs));
    if (agent != 0u) break;
  }
}

TEST(TileAgentAlone, HaltWithNoInstanceRunningEndsWithoutStarting) {
  ASSERT_EQ(PublishedGuard(), nullptr);
  EXPECT_EQ(RunHalt(), 0u);
  EXPECT_EQ(PublishedGuard(), nullptr);
}

}  // namespace
}  // namespace kw::e2e
