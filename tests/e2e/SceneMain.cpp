// The system's main job shown under Wine: kwcore.exe as the password manager's main process,
// TileAgent.exe, and the test sign-in application with a scripted user. Each step says what
// it does, then what came of it; at the end a summary of what the main process received and
// sent, and where both logs are kept (shown whole with --verbose). Every process it started
// is ended. Exit code 0 when every step went as it should.
//   tile_agent_scene.exe [--logs FOLDER] [--verbose]
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "AgentScene.h"
#include "PropertyJson.h"
#include "SceneReports.h"

namespace {

using namespace kw;
using nlohmann::json;
using signin::IdLogin;
using signin::IdPassword;
using signin::IdSubmit;

int Failures = 0;

void Say(const std::string& AText) {
  std::printf("%s\n", AText.c_str());
  std::fflush(stdout);
}

// An effect of a step: confirmed, or a failure of the scene.
void Confirm(bool AOk, const std::string& AWhat, const std::string& AFailure) {
  if (AOk) {
    Say("   - " + AWhat);
  } else {
    ++Failures;
    Say("   !! " + AFailure);
  }
}

std::string Utf8(std::u16string_view AText) { return kwcore::ToUtf8(AText); }

// What the steps share: the scene, which the first step starts, and what one step learns
// that a later one needs.
struct TPlay {
  std::u16string LogsFolder;
  std::unique_ptr<e2e::TAgentScene> Scene;
  std::u16string FormID;
  std::u16string Password = u"s3cret-for-the-scene";
};

// Waits for the next report of that class and says what it is; nullopt when none came.
std::optional<json> Received(TPlay& APlay, std::string_view AClass) {
  auto received = APlay.Scene->WaitForReceived(AClass);
  Confirm(received.has_value(), received ? "the main process heard: " + e2e::DescribeReport(*received) : "",
          "the main process received no " + std::string(AClass));
  return received;
}

// Visible windows of a process: the agent's dialogs, as its general form is hidden.
int VisibleWindowsOf(uint32_t AProcessId) {
  struct TCount {
    DWORD ProcessId;
    int Count;
  } count{AProcessId, 0};
  ::EnumWindows(
      [](HWND AWindow, LPARAM AParam) -> BOOL {
        auto* counted = reinterpret_cast<TCount*>(AParam);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(AWindow, &owner);
        if (owner == counted->ProcessId && ::IsWindowVisible(AWindow)) ++counted->Count;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count.Count;
}

void StartTheSystem(TPlay& APlay) {
  APlay.Scene = std::make_unique<e2e::TAgentScene>(APlay.LogsFolder);
  auto& scene = *APlay.Scene;
  Confirm(scene.Agent().Process().IsRunning(),
          "kwcore.exe runs as process " + std::to_string(scene.MainProcess().Pid()) +
              "; TileAgent.exe, process " + std::to_string(scene.Agent().Pid()) +
              ", asked it where to log and now watches the desktop",
          "TileAgent.exe is not running");
  // The agent's first line tells which way it reaches the other applications' controls.
  const auto messages = scene.AgentLog().Messages();
  if (!messages.empty()) Say("   - the agent's log begins: " + Utf8(messages.front()));
}

void FocusThePasswordBox(TPlay& APlay) {
  APlay.Scene->StartSignInApp().Focus(IdPassword);
  Say("   The agent reports the form twice, in this order:");
  Received(APlay, "TkwmTryToFillAccountInfo");
  const auto detected = Received(APlay, "TkwmTryToFillAccountInfo");
  const json* id = detected ? e2e::PropertyValue(*detected, "ID") : nullptr;
  APlay.FormID = id && id->is_string() ? kwcore::FromUtf8(id->get<std::string>()) : std::u16string();
  Confirm(!APlay.FormID.empty(), "the form's identifier is " + Utf8(APlay.FormID), "no form was detected");
}

void FillTheForm(TPlay& APlay) {
  auto& app = APlay.Scene->SignInApp();
  const bool wrote = APlay.Scene->Fill(APlay.FormID, metro::test::TSignInAppProcess::ImagePath(),
                                       u"alice@example.com", APlay.Password);
  const std::u16string login = app.Value(IdLogin), shown = app.Value(IdPassword);
  Confirm(wrote && shown == APlay.Password,
          "the agent wrote into the form: the application's own boxes hold login \"" + Utf8(login) +
              "\" and a password of " + std::to_string(shown.size()) + " characters",
          "the form does not hold what the main process filled in (login \"" + Utf8(login) + "\")");
}

void SignIn(TPlay& APlay) {
  APlay.Scene->SignInApp().Invoke(IdSubmit);
  const auto submitted = Received(APlay, "TkwmMetroInvokedEvent");
  if (submitted && e2e::ValueText(*submitted, "Password") == "of 0 characters") {
    Say(e2e::Wrapped(e2e::EmptyPasswordUnderWine, "     "));
  }
}

void CloseTheApplication(TPlay& APlay) {
  auto& scene = *APlay.Scene;
  scene.SignInApp().Close();
  Say("   The agent checks its forms once a second:");
  const bool dropped = scene.AgentLog().WaitFor(u"OLD: " + APlay.FormID + u", NEW: ");
  Confirm(dropped, "it dropped form " + Utf8(APlay.FormID) + ", whose window is gone",
          "the agent did not drop the form");
  Confirm(scene.AgentLog().WaitFor(u"<Incoming message>: kwmMetroFormLostFocusNotifyEvent"),
          "it told its own main thread that the form lost the focus, which closes any dialog open for it",
          "the agent's main thread did not hear that the form lost the focus");
  const int windows = VisibleWindowsOf(scene.Agent().Pid());
  Confirm(windows == 0, "no window of the agent is open: no dialog is left",
          std::to_string(windows) + " window(s) of the agent are still open");
}

void HaltTheAgent(TPlay& APlay) {
  const DWORD start = ::GetTickCount();
  const auto halting = e2e::RunHalt();
  const auto ended = APlay.Scene->Agent().Process().WaitForExit();
  Confirm(halting == 0u && ended == 0u,
          "TileAgent.exe ended within " + std::to_string(::GetTickCount() - start) + " ms, exit code 0",
          "TileAgent.exe did not end as it should when halted");
  Confirm(APlay.Scene->AgentLog().Text().find(APlay.Password) == std::u16string::npos,
          "the agent's log holds no password", "the agent's log holds the password");
}

// The scene, a step at a time: what the user or the main process does, then its effects.
struct TStep {
  const char* Title;
  std::function<void(TPlay&)> Play;
};

const TStep Steps[] = {
    {"kwcore.exe (the main process) starts, then TileAgent.exe", StartTheSystem},
    {"The user opens the sign-in application and clicks into its password box", FocusThePasswordBox},
    {"The main process names the login to use for the form; the agent fills it", FillTheForm},
    {"The user presses \"Sign in\"", SignIn},
    {"The user closes the application", CloseTheApplication},
    {"TileAgent.exe /halt ends the agent", HaltTheAgent},
};

void ShowSummary(e2e::TAgentScene& AScene, bool AVerbose) {
  const auto lines = AScene.MainProcess().Lines();
  Say("\n== What the main process received and sent");
  for (const std::string& line : e2e::SummarizeMainProcessLog(lines)) Say("   " + line);
  Say("\n" +
      e2e::Wrapped("The logs are kept in " + e2e::ShownPath(AScene.LogsFolder()) +
                       "/: taLog.log, the agent's, and kwcore.log, the main process's (one JSON object a " +
                       "line, secrets as length and fingerprint).",
                   "   "));
  if (!AVerbose) {
    Say("   (--verbose shows both here)");
    return;
  }
  Say("\n== kwcore.log");
  for (const json& line : lines) Say(line.dump());
  Say("\n== taLog.log");
  Say(Utf8(AScene.AgentLog().Text()));
}

struct TOptions {
  std::u16string Logs;
  bool Verbose = false;
};

TOptions ReadOptions() {
  TOptions options;
  int count = 0;
  LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  for (int i = 1; arguments && i < count; ++i) {
    const std::wstring_view argument = arguments[i];
    if (argument == L"--verbose") options.Verbose = true;
    if (argument == L"--logs" && i + 1 < count)
      options.Logs = reinterpret_cast<const char16_t*>(arguments[++i]);
  }
  ::LocalFree(arguments);
  if (!options.Logs.empty())
    ::CreateDirectoryW(reinterpret_cast<const wchar_t*>(options.Logs.c_str()), nullptr);
  return options;
}

void PlayScene(const TOptions& AOptions) {
  Say("kwcore.exe plays the password manager's main process, TileAgent.exe watches the desktop for login "
      "forms,");
  Say("and the test sign-in application stands in for a Store application, which a scripted user works.");
  Say("Each step says what happens, then what came of it.");
  TPlay play;
  play.LogsFolder = AOptions.Logs;
  int number = 0;
  for (const TStep& step : Steps) {
    Say("\n== " + std::to_string(++number) + ". " + step.Title);
    step.Play(play);
  }
  ShowSummary(*play.Scene, AOptions.Verbose);
  Say("\n== kwcore.exe stops");
  Confirm(play.Scene->End(), "every process ended with the exit code it should",
          "a process did not end with the exit code it should");
}

}  // namespace

int main() {
  try {
    PlayScene(ReadOptions());
  } catch (const std::exception& e) {
    ++Failures;
    Say(std::string("   !! the scene failed: ") + e.what());
  }
  Say(Failures == 0 ? "\nEvery step went as it should."
                    : "\n" + std::to_string(Failures) + " step(s) failed.");
  return Failures == 0 ? 0 : 1;
}
