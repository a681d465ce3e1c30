// The system's main job shown under Wine: kwcore.exe as the password manager's main process,
// TileAgent.exe, and the test sign-in application with a scripted user. It tells each step
// as it happens, then shows the main process's log and the agent's log, and ends every
// process it started. Exit code 0 when every step went as it should.
#include <windows.h>

#include <cstdio>
#include <string>

#include "AgentScene.h"
#include "PropertyJson.h"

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

void Check(bool AOk, const std::string& AWhat) {
  if (AOk) return;
  ++Failures;
  Say("   !! " + AWhat);
}

std::string Value(const std::optional<json>& AReceived, std::string_view AName) {
  if (!AReceived) return "(none)";
  const json* value = e2e::PropertyValue(*AReceived, AName);
  return value ? value->dump() : "(absent)";
}

void SayReceived(const std::optional<json>& AReceived, std::initializer_list<const char*> ANames) {
  if (!AReceived) {
    Check(false, "the main process received nothing");
    return;
  }
  std::string text = "   main process received " + AReceived->value("class", "");
  for (const char* name : ANames) text += std::string("\n      ") + name + " = " + Value(AReceived, name);
  Say(text);
}

void ShowLogs(e2e::TAgentScene& AScene) {
  Say("\n== The main process's log (kwcore.exe: one JSON object a line; secrets as length and fingerprint)");
  for (const json& line : AScene.MainProcess().Lines()) Say(line.dump());
  Say("\n== The agent's log (" + kwcore::ToUtf8(AScene.LogsFolder()) + "\\taLog.log)");
  Say(kwcore::ToUtf8(AScene.AgentLog().Text()));
}

void PlayScene() {
  Say("== kwcore.exe (the main process) starts, then TileAgent.exe");
  e2e::TAgentScene scene;
  Check(scene.Agent().Process().IsRunning(), "TileAgent.exe is not running");
  Say("   kwcore.exe is process " + std::to_string(scene.MainProcess().Pid()) + "; TileAgent.exe, process " +
      std::to_string(scene.Agent().Pid()) + ", watches the desktop");

  Say("\n== The user opens the sign-in application and clicks into its password box");
  auto& app = scene.StartSignInApp();
  app.Focus(IdPassword);
  const auto selected = scene.WaitForReceived("TkwmTryToFillAccountInfo");
  SayReceived(selected, {"ID", "Link", "ShowChooseLoginDialogOnly", "Rect"});
  const auto detected = scene.WaitForReceived("TkwmTryToFillAccountInfo");
  SayReceived(detected, {"ID", "Link", "ShowChooseLoginDialogOnly", "Rect"});
  const json* idValue = detected ? e2e::PropertyValue(*detected, "ID") : nullptr;
  const std::u16string id = idValue ? kwcore::FromUtf8(idValue->get<std::string>()) : std::u16string();
  Check(!id.empty(), "no form was detected");

  Say("\n== The main process has the agent fill the form with a login the user chose");
  const std::u16string link = metro::test::TSignInAppProcess::ImagePath();
  const std::u16string password = u"s3cret-for-the-scene";
  Check(scene.Fill(id, link, u"alice@example.com", password), "the fill wrote nothing");
  const std::u16string shown = app.Value(IdPassword);
  Say("   the form shows login \"" + kwcore::ToUtf8(app.Value(IdLogin)) + "\" and a password of " +
      std::to_string(shown.size()) + " characters");
  Check(shown == password, "the password box does not hold the filled password");

  Say("\n== The user presses \"Sign in\"");
  app.Invoke(IdSubmit);
  SayReceived(scene.WaitForReceived("TkwmMetroInvokedEvent"), {"ID", "Link", "Login", "Password"});

  Say("\n== The user closes the application; the agent drops its form at its next pass");
  app.Close();
  Check(scene.AgentLog().WaitFor(u"<Incoming message>: kwmMetroFormLostFocusNotifyEvent"),
        "the agent did not drop the form");

  Say("\n== TileAgent.exe /halt");
  const DWORD start = ::GetTickCount();
  Check(e2e::RunHalt() == 0u, "the halting program failed");
  Check(scene.Agent().Process().WaitForExit() == 0u, "TileAgent.exe did not end");
  Say("   TileAgent.exe ended within " + std::to_string(::GetTickCount() - start) + " ms");
  Check(scene.AgentLog().Text().find(password) == std::u16string::npos, "the agent's log holds the password");

  ShowLogs(scene);
  Say("\n== kwcore.exe stops");
  Check(scene.End(), "a process did not end with the exit code it should");
}

}  // namespace

int main() {
  try {
    PlayScene();
  } catch (const std::exception& e) {
    Check(false, std::string("the scene failed: ") + e.what());
  }
  Say(Failures == 0 ? "\nEvery step went as it should." : "\n" + std::to_string(Failures) + " step(s) failed.");
  return Failures == 0 ? 0 : 1;
}
