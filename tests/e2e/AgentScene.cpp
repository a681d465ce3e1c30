#include "AgentScene.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "PropertyJson.h"
#include "shell/win32/OneInstance.h"
#include "support/win32/MessagePump.h"
#include "util/TextConversion.h"
#include "util/win32/UniqueHandle.h"

namespace kw::e2e {

using nlohmann::json;

namespace {

const wchar_t* W(const std::u16string& AText) { return reinterpret_cast<const wchar_t*>(AText.c_str()); }

// Where a line's message starts: every line the log keeps is one of the agent's, event 911.
constexpr std::u16string_view MessageStart = u" (911) ";

}  // namespace

std::u16string TAgentLog::Text() const {
  const std::string bytes = ReadWholeFile(W(FPath));
  // UTF-16 with its byte order mark; a unit still being written is left for the next read.
  std::u16string text(bytes.size() / 2, u'\0');
  std::copy_n(bytes.data(), text.size() * 2, reinterpret_cast<char*>(text.data()));
  if (!text.empty() && text.front() == u'\xFEFF') text.erase(0, 1);
  return text;
}

std::vector<std::u16string> TAgentLog::Messages() const {
  std::vector<std::u16string> messages;
  const std::u16string text = Text();
  // The log starts each line after the first with its line break, so the last line has
  // none: it may still be coming, and callers compare whole messages.
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string_view line(text.data() + start, end - start);
    const size_t at = line.find(MessageStart);
    if (at != std::u16string_view::npos) messages.emplace_back(line.substr(at + MessageStart.size()));
    start = end + 2;
  }
  return messages;
}

size_t TAgentLog::Count(std::u16string_view AMessage) const {
  const auto messages = Messages();
  return static_cast<size_t>(std::count(messages.begin(), messages.end(), AMessage));
}

bool TAgentLog::WaitFor(std::u16string_view AMessage, uint32_t ATimeoutMs) const {
  return kw::test::PumpMessagesUntil([&] { return Count(AMessage) > 0; }, ATimeoutMs);
}

std::u16string TAgentProcess::ProgramPath() { return kw::test::TestProgramPath(u"TileAgent.exe"); }

std::u16string TAgentProcess::OneInstanceBlockName() {
  // The trimmed values of the program's version resource.
  return shell::OneInstanceBlockName(ProgramPath(), u"Keyward", u"TileAgent", u"");
}

TAgentProcess::TAgentProcess(std::u16string_view AArguments, std::u16string_view AFolder)
    : FHalting(AArguments == u"/halt"),
      FProcess(ProgramPath(), AArguments, kw::test::TTestProcess::TInput::Inherited, AFolder) {}

TAgentProcess::~TAgentProcess() {
  if (FProcess.IsRunning() && !FHalting) {
    EXPECT_EQ(RunHalt(), 0u) << "TileAgent.exe /halt";
  }
  const std::optional<uint32_t> code = FProcess.WaitForExit(kw::test::kTestDeadlineMs);
  if (!code) {
    ADD_FAILURE() << (FHalting ? "TileAgent.exe /halt did not end" : "TileAgent.exe did not end when halted");
  } else {
    EXPECT_EQ(*code, 0u) << "TileAgent.exe " << (FHalting ? "/halt " : "") << "ended with an error";
  }
}

std::optional<uint32_t> RunHalt() { return TAgentProcess(u"/halt").Process().WaitForExit(); }

TAgentScene::TAgentScene(std::u16string_view ALogsFolder, json AScenario)
    : FLogsFolder(ALogsFolder.empty() ? FLogs.Path() : std::u16string(ALogsFolder)),
      FAgentLog(FLogsFolder + u"\\taLog.log") {
  // The last run's agent log would be read as this run's until the agent replaces it.
  ::DeleteFileW(W(FLogsFolder + u"\\taLog.log"));
  // The agent writes its log where the main process's trace configuration says.
  AScenario["traceConfiguration"] = {{"logsPath", kwcore::ToUtf8(FLogsFolder)}};
  FMainProcess = std::make_unique<kw::test::TReferenceMainProcess>(
      std::move(AScenario), u"kwcore.exe",
      ALogsFolder.empty() ? std::u16string() : FLogsFolder + u"\\kwcore.log");
  RestartAgent();
}

void TAgentScene::RestartAgent() {
  if (FAgent) {
    FAgent.reset();
    // Each agent starts its log afresh: the new one's lines are all the log holds.
    ::DeleteFileW(W(FLogsFolder + u"\\taLog.log"));
  }
  FAgent = std::make_unique<TAgentProcess>();
  FMainProcess->Command({{"command", "agent"}, {"pid", FAgent->Pid()}});
  const bool ready = kw::test::PumpMessagesUntil([&] {
    return FAgentLog.Count(u"TTileAgent: watching the desktop") > 0 || !FAgent->Process().IsRunning();
  });
  EXPECT_TRUE(ready && FAgent->Process().IsRunning()) << "TileAgent.exe did not get ready";
}

TAgentScene::~TAgentScene() { End(); }

bool TAgentScene::End() {
  bool ended = true;
  const auto check = [&](bool AOk, const char* AWhat) {
    if (AOk) return;
    ended = false;
    ADD_FAILURE() << AWhat;
  };
  // The applications first, so that the agent stops with nothing left to watch; then the
  // agent, halted; kwcore last, which answers the agent to the end.
  for (auto& application : FSignInApps) {
    if (application->Process().IsRunning()) application->Close();
    check(application->Process().WaitForExit() == application->ExpectedExitCode(),
          "the sign-in application ended with an unexpected exit code");
  }
  FSignInApps.clear();
  if (FAgent) {
    if (FAgent->Process().IsRunning()) check(RunHalt() == 0u, "TileAgent.exe /halt failed");
    check(FAgent->Process().WaitForExit() == 0u, "TileAgent.exe did not end with exit code 0");
    FAgent.reset();
  }
  if (FMainProcess) {
    check(FMainProcess->Quit() == 0u, "kwcore.exe did not end with exit code 0");
    FMainProcess.reset();
  }
  return ended;
}

metro::test::TSignInAppProcess& TAgentScene::StartSignInApp() {
  FSignInApps.push_back(std::make_unique<metro::test::TSignInAppProcess>(u"plain"));
  return *FSignInApps.back();
}

std::optional<json> TAgentScene::WaitForReceived(std::string_view AClass) {
  return FMainProcess->WaitFor([&](const json& ALine) {
    return ALine.value("event", "") == "received" && ALine.value("class", "") == AClass;
  });
}

std::u16string TAgentScene::DetectForm() { return DetectForm(SignInApp()); }

std::u16string TAgentScene::DetectForm(metro::test::TSignInAppProcess& AApplication) {
  AApplication.Focus(signin::IdPassword);
  const auto selected = WaitForReceived("TkwmTryToFillAccountInfo");
  const auto detected = WaitForReceived("TkwmTryToFillAccountInfo");
  if (!selected || !detected) return {};
  const json* id = PropertyValue(*detected, "ID");
  return id ? kwcore::FromUtf8(id->get<std::string>()) : std::u16string();
}

bool TAgentScene::Fill(std::u16string_view AID, std::u16string_view ALink, std::u16string_view ALogin,
                       std::u16string_view APassword) {
  const std::u16string line = u"FillAuthForm: FormID: " + std::u16string(AID) + u", Link: [" +
                              std::u16string(ALink) + u"], Result: ";
  const auto outcomes = [&](std::u16string_view AResult) { return FAgentLog.Count(line + std::u16string(AResult)); };
  const size_t filled = outcomes(u"True");
  const size_t refused = outcomes(u"False");
  const std::u16string unanswered =
      u"No report of form " + std::u16string(AID) + u" awaits an answer: the user chooses";
  const size_t asked = FAgentLog.Count(unanswered);
  SendFill(AID, ALink, ALogin, APassword);
  bool wrote = false;
  if (!kw::test::PumpMessagesUntil([&] {
        wrote = outcomes(u"True") > filled;
        return wrote || outcomes(u"False") > refused || FAgentLog.Count(unanswered) > asked;
      })) {
    ADD_FAILURE() << "the agent did not carry the fill out";
  }
  return wrote;
}

void TAgentScene::SendFill(std::u16string_view AID, std::u16string_view ALink, std::u16string_view ALogin,
                           std::u16string_view APassword) {
  const json account = {{"ID", "scene-account"},
                        {"Link", kwcore::ToUtf8(ALink)},
                        {"Name", "Scene"},
                        {"Logins", json::array({{{"ID", "scene-login"},
                                                 {"Login", kwcore::ToUtf8(ALogin)},
                                                 {"Password", kwcore::ToUtf8(APassword)}}})}};
  FMainProcess->Command(
      {{"command", "send"},
       {"class", "TkwmChooseLogin"},
       {"account", account},
       {"properties", json::array({
                          {{"class", "TtsStringProperty"}, {"name", "ID"}, {"value", kwcore::ToUtf8(AID)}},
                          {{"class", "TtsStringProperty"}, {"name", "LoginID"}, {"value", "scene-login"}},
                      })}});
}

const json* PropertyValue(const json& AReceived, std::string_view AName) {
  const json* property = kw::test::FindProperty(AReceived.at("properties"), AName);
  if (!property) return nullptr;
  if (property->contains("value")) return &property->at("value");
  if (property->contains("secret")) return &property->at("secret");
  return nullptr;
}

}  // namespace kw::e2e
