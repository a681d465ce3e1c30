// The loop's two moments a user waits for, under Wine among real processes: from the main
// process's TkwmChooseLogin until the agent's choose-login dialog is on the screen (shown,
// then painted), and from the press of Launch until the application's login box holds the
// chosen login. Beside the fill, what a plain cross-process write into the box costs
// (WM_SETTEXT from this process); the dialog's own making is timing_dialogs'.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "AgentDialogs.h"
#include "AgentScene.h"
#include "CoreLog.h"
#include "LoopStore.h"
#include "PropertyJson.h"
#include "TimingFigures.h"
#include "metro_ui/win32/ChooseLoginDialog.h"

namespace {

using namespace kw;
using kwcore::TCoreLog;
using nlohmann::json;
using timing::PollUntil;
using timing::Report;
using timing::TFigures;
using TChooseLogin = metro_ui::TfrmMetroChooseLogin;

constexpr int Runs = 15;
// The agent opens no choose-login dialog within 2 s of the last one's end.
constexpr DWORD ChooseLoginIntervalMs = 2100;

// The login box's text as the application holds it, read the way any process may.
std::u16string BoxText(HWND ABox) {
  wchar_t text[256] = {};
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(ABox, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text),
                             SMTO_ABORTIFHUNG, 2000, &length)) {
    return {};
  }
  return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

// The main process's choose-login for the form, as its loop sends it, written to its input
// without waiting: the moment the dialog shows is the program's to see.
void SendChooseLogin(e2e::TAgentScene& AScene, const std::u16string& AFormID, const json& ARect) {
  const json account = e2e::LoopScenario(false).at("accounts").at(0);
  const json command = {
      {"command", "send"},
      {"class", "TkwmChooseLogin"},
      {"account", account},
      {"properties",
       json::array({{{"class", "TtsStringProperty"}, {"name", "ID"}, {"value", kwcore::ToUtf8(AFormID)}},
                    {{"class", "TtsRectProperty"}, {"name", "Rect"}, {"value", ARect}}})}};
  AScene.MainProcess().Process().WriteInput(command.dump() + "\n");
}

}  // namespace

int main() {
  e2e::TAgentScene scene({}, json::object());
  const e2e::TAgentDialogs dialogs(scene.Agent().Pid());
  auto& app = scene.StartSignInApp();
  app.Focus(signin::IdPassword);
  scene.WaitForReceived("TkwmTryToFillAccountInfo");
  const auto detected = scene.WaitForReceived("TkwmTryToFillAccountInfo");
  if (!detected) {
    std::printf("the main process heard of no form\n");
    return 1;
  }
  const std::u16string formID = kwcore::FromUtf8(e2e::PropertyValue(*detected, "ID")->get<std::string>());
  const json rect = *e2e::PropertyValue(*detected, "Rect");
  const HWND loginBox = app.Control(signin::IdLogin);
  const std::u16string chosen(e2e::TLoopStore::Logins[1].Login);

  TFigures fromSent, fromCommand, toPainted, toFill, bareWrite;
  DWORD lastEnd = 0;
  // The first run warms the agent's dialog code and the application's controls up; it is not
  // counted.
  for (int run = 0; run <= Runs; ++run) {
    PollUntil([&] { return ::GetTickCount() - lastEnd > ChooseLoginIntervalMs; }, 5000);
    app.Type(signin::IdLogin, u"");
    const double commanded = TCoreLog::Now();
    SendChooseLogin(scene, formID, rect);
    HWND dialog = nullptr;
    if (!PollUntil([&] { return (dialog = dialogs.Shown(TChooseLogin::WindowClassName)) != nullptr; })) {
      std::printf("no choose-login dialog opened\n");
      return 1;
    }
    const double shown = TCoreLog::Now();
    // Painted once nothing of it is left to paint: the window's and every row's update region
    // is empty.
    const auto painted = [&] {
      if (::GetUpdateRect(dialog, nullptr, FALSE)) return false;
      const HWND list = ::GetDlgItem(dialog, TChooseLogin::IdLogins);
      for (int id = 1; HWND row = ::GetDlgItem(list, id); ++id) {
        if (::GetUpdateRect(row, nullptr, FALSE)) return false;
      }
      return true;
    };
    PollUntil(painted);
    const double drawn = TCoreLog::Now();
    const auto sent = scene.MainProcess().WaitFor([](const json& ALine) {
      return ALine.value("event", "") == "sent" && ALine.value("class", "") == "TkwmChooseLogin";
    });
    if (!sent) {
      std::printf("the main process logged no send\n");
      return 1;
    }

    const double pressed = TCoreLog::Now();
    dialogs.PressLaunch(dialog, 1);
    if (!PollUntil([&] { return BoxText(loginBox) == chosen; })) {
      std::printf("the form was not filled\n");
      return 1;
    }
    const double filled = TCoreLog::Now();
    PollUntil([&] { return dialogs.Shown(TChooseLogin::WindowClassName) == nullptr; });
    lastEnd = ::GetTickCount();

    // The same text written into the same box with one plain message from this process.
    app.Type(signin::IdLogin, u"");
    const double writing = TCoreLog::Now();
    app.Type(signin::IdLogin, chosen);
    const double written = TCoreLog::Now();
    if (run == 0) continue;
    fromSent.Add(shown - sent->value("time", 0.0));
    fromCommand.Add(shown - commanded);
    toPainted.Add(drawn - sent->value("time", 0.0));
    toFill.Add(filled - pressed);
    bareWrite.Add(written - writing);
  }
  std::printf(
      "Under Wine, optimised build; the agent's choose-login dialog for an account of three logins\n\n");
  Report("TkwmChooseLogin sent by kwcore.exe until the dialog shows", fromSent, "ms");
  Report("  (from the command given to kwcore.exe, its own part too)", fromCommand, "ms");
  Report("TkwmChooseLogin sent until the dialog is painted", toPainted, "ms");
  Report("Launch pressed until the application's login box holds it", toFill, "ms");
  Report("  (beside: WM_SETTEXT into that box from another process)", bareWrite, "ms");
  scene.End();
  return 0;
}
