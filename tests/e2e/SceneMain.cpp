// The system's main job shown under Wine: kwcore.exe as the password manager's main process
// with its store locked, TileAgent.exe, and the test sign-in application, with a scripted
// user that works the application and the agent's dialogs through their controls: the whole
// loop from the unlock to a saved login. Each step says what it does, then what came of it;
// at the end a summary of what the main process received and sent, and where both logs are
// kept (shown whole with --verbose). With --pictures, at each step the scene asks for a
// picture of the screen on a line "picture NAME" and goes on once FOLDER\NAME.png exists.
// Every process it started is ended. Exit code 0 when every step went as it should.
//   tile_agent_scene.exe [--logs FOLDER] [--verbose] [--pictures FOLDER]
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "AgentDialogs.h"
#include "AgentScene.h"
#include "LoopStore.h"
#include "PropertyJson.h"
#include "SceneReports.h"
#include "metro_ui/win32/AddAccountDialog.h"
#include "metro_ui/win32/ChooseLoginDialog.h"
#include "metro_ui/win32/MasterPasswordDialog.h"
#include "support/win32/MessagePump.h"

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
  std::u16string PicturesFolder;
  std::unique_ptr<e2e::TAgentScene> Scene;
  std::unique_ptr<e2e::TAgentDialogs> Dialogs;
  std::u16string FormID;
  json PasswordBox;
  std::u16string ChangedLogin = u"bob.work@contoso.com";
  std::u16string TypedPassword = u"bob-W0rk-Pa55";
  DWORD LaunchedAt = 0;
};

using TStore = e2e::TLoopStore;
using TChooseLogin = metro_ui::TfrmMetroChooseLogin;
using TAddAccount = metro_ui::TfrmMetroAddAccount;
using TMasterPassword = metro_ui::TfrmMetroMasterPasswordDialog;

// With --pictures, the screen as the user sees it now: the script that photographs it is
// asked on standard output and answers with the file.
void Picture(TPlay& APlay, const char* AName) {
  if (APlay.PicturesFolder.empty()) return;
  const std::u16string file = APlay.PicturesFolder + u"\\" + kwcore::FromUtf8(AName) + u".png";
  ::DeleteFileW(reinterpret_cast<const wchar_t*>(file.c_str()));
  Say(std::string("picture ") + AName);
  const bool taken = kw::test::PumpMessagesUntil([&] {
    return ::GetFileAttributesW(reinterpret_cast<const wchar_t*>(file.c_str())) != INVALID_FILE_ATTRIBUTES;
  });
  Confirm(taken, std::string("a picture of the screen: ") + AName + ".png", "no picture was taken");
}

// Waits for the next report of that class and says what it is; nullopt when none came.
std::optional<json> Received(TPlay& APlay, std::string_view AClass) {
  auto received = APlay.Scene->WaitForReceived(AClass);
  Confirm(received.has_value(), received ? "the main process heard: " + e2e::DescribeReport(*received) : "",
          "the main process received no " + std::string(AClass));
  return received;
}

// Waits for the main process's loop to apply that rule and returns its line.
std::optional<json> Rule(TPlay& APlay, std::string_view ARule) {
  return APlay.Scene->MainProcess().WaitFor([&](const json& ALine) {
    return ALine.value("event", "") == "loop" && ALine.value("rule", "") == ARule;
  });
}

bool AgentHeard(TPlay& APlay, std::u16string_view AMessage) {
  return APlay.Scene->AgentLog().WaitFor(AMessage);
}

std::string Quoted(std::u16string_view AText) { return "\"" + Utf8(AText) + "\""; }

void StartTheSystem(TPlay& APlay) {
  APlay.Scene = std::make_unique<e2e::TAgentScene>(APlay.LogsFolder, e2e::LoopScenario(true));
  auto& scene = *APlay.Scene;
  APlay.Dialogs = std::make_unique<e2e::TAgentDialogs>(scene.Agent().Pid());
  Confirm(scene.Agent().Process().IsRunning(),
          "kwcore.exe runs as process " + std::to_string(scene.MainProcess().Pid()) +
              ", its store locked, with the account " + Quoted(TStore::AccountName) +
              " of three logins for the sign-in application; TileAgent.exe, process " +
              std::to_string(scene.Agent().Pid()) + ", asked it where to log and now watches the desktop",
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
  const json* rect = detected ? e2e::PropertyValue(*detected, "Rect") : nullptr;
  APlay.FormID = id && id->is_string() ? kwcore::FromUtf8(id->get<std::string>()) : std::u16string();
  if (rect) APlay.PasswordBox = *rect;
  Confirm(!APlay.FormID.empty(), "the form's identifier is " + Utf8(APlay.FormID), "no form was detected");
  Confirm(Rule(APlay, "unlockRequest").has_value() &&
              AgentHeard(APlay, u"<Incoming message>: kwmMetroUnlockRequestMessage"),
          "the store is locked: the main process asks the agent to open the master-password dialog",
          "the main process did not ask for the master password");
}

void UnlockTheStore(TPlay& APlay) {
  const auto& dialogs = *APlay.Dialogs;
  const HWND dialog = dialogs.WaitShown(TMasterPassword::WindowClassName);
  Confirm(dialog != nullptr, "the master-password dialog is on the screen",
          "no master-password dialog opened");
  if (!dialog) return;
  Say("   The user types a wrong master password and presses Unlock:");
  dialogs.Type(dialog, TMasterPassword::IdPassword, TStore::WrongMasterPassword);
  dialogs.Press(dialog, TMasterPassword::IdUnlock);
  const auto wrong = APlay.Scene->WaitForReceived("TkwmMetroUnlockMessage");
  Confirm(wrong && !wrong->at("unlock").value("matches", true),
          "the main process deciphered it and found it wrong (its log holds it as length and fingerprint)",
          "the main process did not hear the wrong password");
  Confirm(dialogs.WaitText(dialog, TMasterPassword::IdError, TStore::UnlockError),
          "the dialog shows the main process's answer: " + Quoted(TStore::UnlockError),
          "the dialog does not show the main process's error");
  Picture(APlay, "loop-1-master-password");
  Say("   The user types the right one and presses Unlock:");
  dialogs.Type(dialog, TMasterPassword::IdPassword, TStore::MasterPassword);
  dialogs.Press(dialog, TMasterPassword::IdUnlock);
  Confirm(Rule(APlay, "unlocked").has_value(), "the main process unlocked its store",
          "the main process did not unlock its store");
  Confirm(dialogs.WaitGone(TMasterPassword::WindowClassName) &&
              AgentHeard(APlay, u"!!!!!!!!!!!!!! ehMasterPasswordDialogDestroy !!!!!!!!!!!!!!!!!!"),
          "the main process closed the dialog (ShowDialog false), carried out once its answer was in",
          "the master-password dialog is still open");
}

void ChooseTheSecondLogin(TPlay& APlay) {
  const auto& dialogs = *APlay.Dialogs;
  auto& app = APlay.Scene->SignInApp();
  Confirm(Rule(APlay, "chooseLogin").has_value(),
          "now that the store is open, the main process answers the form's report: choose one of the "
          "account's logins",
          "the main process did not offer the account's logins");
  const HWND dialog = dialogs.WaitShown(TChooseLogin::WindowClassName);
  Confirm(dialog != nullptr, "the choose-login dialog is on the screen", "no choose-login dialog opened");
  if (!dialog) return;
  RECT placed{};
  ::GetWindowRect(dialog, &placed);
  const bool below = APlay.PasswordBox.is_array() && APlay.PasswordBox.size() == 4 &&
                     placed.left == APlay.PasswordBox[0].get<int>() - 20 &&
                     placed.top == APlay.PasswordBox[3].get<int>() + 20;
  Confirm(
      below,
      "just below the password box: at " + std::to_string(placed.left) + ", " + std::to_string(placed.top),
      "not below the password box");
  const auto logins = dialogs.Logins(dialog);
  std::string shown;
  for (const std::u16string& login : logins) shown += (shown.empty() ? "" : ", ") + Utf8(login);
  Confirm(logins.size() == 3, "it offers the account's three logins: " + shown,
          "it offers other logins: " + shown);
  Picture(APlay, "loop-2-choose-login");
  Say("   The user presses Launch on the second login:");
  dialogs.PressLaunch(dialog, 1);
  APlay.LaunchedAt = ::GetTickCount();
  const std::u16string filled = u"FillAuthForm: FormID: " + APlay.FormID + u", Link: [" +
                                metro::test::TSignInAppProcess::ImagePath() + u"], Result: True";
  Confirm(AgentHeard(APlay, filled) && dialogs.WaitGone(TChooseLogin::WindowClassName),
          "the dialog closed and the agent filled the form it was opened for",
          "the agent did not fill the form");
  const e2e::TLoopLogin& second = TStore::Logins[1];
  const std::u16string login = app.Value(IdLogin), password = app.Value(IdPassword);
  Confirm(login == second.Login && password == second.Password,
          "the application's own boxes hold login " + Quoted(login) + " and a password of " +
              std::to_string(password.size()) + " characters",
          "the form does not hold the chosen login (login " + Quoted(login) + ")");
}

void SignInWithAChangedLogin(TPlay& APlay) {
  const auto& dialogs = *APlay.Dialogs;
  auto& app = APlay.Scene->SignInApp();
  app.Type(IdLogin, APlay.ChangedLogin);
  app.Invoke(IdSubmit);
  const auto submitted = Received(APlay, "TkwmMetroInvokedEvent");
  if (submitted && e2e::ValueText(*submitted, "Password") == "of 0 characters") {
    Say(e2e::Wrapped(e2e::EmptyPasswordUnderWine, "     "));
  }
  Confirm(Rule(APlay, "addMetroAccount").has_value(),
          "the account has no such login: the main process asks the agent to offer saving it as a new login",
          "the main process did not offer to save the login");
  const HWND dialog = dialogs.WaitShown(TAddAccount::WindowClassName);
  Confirm(dialog != nullptr, "the add-account dialog is on the screen", "no add-account dialog opened");
  if (!dialog) return;
  const std::u16string title = dialogs.Text(dialog, TAddAccount::IdTitle);
  Confirm(title == u"Do you want to add new login for this account?" &&
              dialogs.Text(dialog, TAddAccount::IdAccountNameLabel) == TStore::AccountName &&
              dialogs.Text(dialog, TAddAccount::IdLogin) == APlay.ChangedLogin,
          "it asks " + Quoted(title) + " for " + Quoted(TStore::AccountName) + ", the login " +
              Quoted(APlay.ChangedLogin) + " filled in",
          "it does not show the new login of the account");
  Say("   The password box is empty, as the password arrived; the user types it and presses Save:");
  dialogs.Type(dialog, TAddAccount::IdPassword, APlay.TypedPassword);
  Picture(APlay, "loop-3-add-login");
  dialogs.Press(dialog, TAddAccount::IdSave);
  const auto stored = Rule(APlay, "stored");
  Confirm(stored && stored->value("login", "") == Utf8(APlay.ChangedLogin) &&
              stored->at("password").value("length", 0u) == APlay.TypedPassword.size(),
          "the main process stored the new login with its password and answered that it did",
          "the main process did not store the new login");
  Confirm(dialogs.WaitGone(TAddAccount::WindowClassName), "the dialog closed",
          "the add-account dialog is open");
}

void CloseTheApplication(TPlay& APlay) {
  auto& scene = *APlay.Scene;
  const auto& dialogs = *APlay.Dialogs;
  Say("   First the user switches to another application and back into the password box:");
  e2e::TAnotherApplication other;
  other.Activate();
  Confirm(AgentHeard(APlay, u"OLD: " + APlay.FormID + u", NEW: "), "the agent saw the focus leave the form",
          "the agent did not see the focus leave the form");
  // No choose-login dialog opens within 2 s of the last one's end.
  kw::test::PumpMessagesUntil([&] { return ::GetTickCount() - APlay.LaunchedAt > 2100; }, 5000);
  e2e::ClickInto(scene.SignInApp(), IdPassword);
  const HWND dialog = dialogs.WaitShown(TChooseLogin::WindowClassName);
  const auto logins = dialog ? dialogs.Logins(dialog) : std::vector<std::u16string>();
  Confirm(logins.size() == 4 && logins.back() == APlay.ChangedLogin,
          "the choose-login dialog offers four logins now, the saved one last",
          "the choose-login dialog does not offer the saved login");
  Picture(APlay, "loop-4-four-logins");
  Say("   The user closes the application instead:");
  ::SetForegroundWindow(scene.SignInApp().Window());
  scene.SignInApp().Close();
  Say("   The agent checks its forms once a second:");
  const bool dropped = scene.AgentLog().WaitFor(u"OLD: " + APlay.FormID + u", NEW: ");
  Confirm(dropped, "it dropped form " + Utf8(APlay.FormID) + ", whose window is gone",
          "the agent did not drop the form");
  Confirm(dialogs.WaitGone(TChooseLogin::WindowClassName),
          "it told its own main thread that the form lost the focus, which closed the dialog",
          "the choose-login dialog is still open");
  const int windows = dialogs.VisibleWindows();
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
  std::vector<std::u16string_view> secrets = {TStore::MasterPassword, TStore::WrongMasterPassword,
                                              APlay.TypedPassword};
  for (const e2e::TLoopLogin& login : TStore::Logins) secrets.push_back(login.Password);
  const std::u16string agentLog = APlay.Scene->AgentLog().Text();
  const std::string mainLog =
      e2e::ReadWholeFile(reinterpret_cast<const wchar_t*>(APlay.Scene->MainProcess().LogPath().c_str()));
  bool clean = !agentLog.empty() && !mainLog.empty();
  for (const std::u16string_view secret : secrets) {
    clean = clean && agentLog.find(secret) == std::u16string::npos &&
            mainLog.find(Utf8(secret)) == std::string::npos;
  }
  Confirm(clean, "neither log holds a password: kwcore.log gives each as length and fingerprint",
          "a log holds a password");
}

// The scene, a step at a time: what the user or the main process does, then its effects.
struct TStep {
  const char* Title;
  std::function<void(TPlay&)> Play;
};

const TStep Steps[] = {
    {"kwcore.exe (the main process) starts with its store locked, then TileAgent.exe", StartTheSystem},
    {"The user opens the sign-in application and clicks into its password box", FocusThePasswordBox},
    {"The master-password dialog opens; the user types a wrong master password, then the right one",
     UnlockTheStore},
    {"The choose-login dialog opens below the password box; the user chooses the second login",
     ChooseTheSecondLogin},
    {"The user changes the login in the application and presses \"Sign in\"", SignInWithAChangedLogin},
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
  std::u16string Pictures;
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
    if (argument == L"--pictures" && i + 1 < count)
      options.Pictures = reinterpret_cast<const char16_t*>(arguments[++i]);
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
  play.PicturesFolder = AOptions.Pictures;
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
