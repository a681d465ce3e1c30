// The reference main process: plays the password manager's side of the protocol so that
// every cross-process behaviour of the agent is tested for real, and so that the system runs
// end to end on one machine. What it does is read from a scenario file and from commands on
// its standard input; what it sees goes to its log. README.md describes all three.
//
//   kwcore.exe /scenario:FILE /log:FILE [/agentpid:PID]
#include <windows.h>

#include <cstdlib>
#include <deque>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "CaptionButton.h"
#include "CoreCommands.h"
#include "CoreListener.h"
#include "CoreLog.h"
#include "CoreLoop.h"
#include "CoreMessages.h"
#include "CoreScenario.h"
#include "PropertyJson.h"
#include "security/CpxProvider.h"
#include "transport/win32/TransportSystemID.h"
#include "transport/win32/WindowTransport.h"
#include "util/CommandLine.h"
#include "util/win32/HandleValue.h"
#include "util/win32/UniqueHandle.h"

namespace {

using namespace kw;
using namespace kw::kwcore;

struct TArguments {
  std::u16string Scenario;
  std::u16string Log;
  uint32_t AgentPID = 0;
};

bool ParseArguments(TArguments& AArguments) {
  AArguments.Scenario = CmdLineSwitchValue(u"scenario");
  AArguments.Log = CmdLineSwitchValue(u"log");
  const std::string agent = ToUtf8(CmdLineSwitchValue(u"agentpid"));
  char* end = nullptr;
  AArguments.AgentPID = static_cast<uint32_t>(std::strtoul(agent.c_str(), &end, 10));
  return !AArguments.Scenario.empty() && !AArguments.Log.empty() && end && *end == '\0';
}

// Lines of standard input, read on a thread of their own and taken by the main thread
// whenever its event is signalled. End of input counts as "quit": the process that started
// this one has gone or is done with it.
class TInputLines {
 public:
  TInputLines() {
    FReader = std::thread([this] {
      std::string line;
      while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) Push(line);
      }
      Push(R"({"command":"quit"})");
    });
    FReader.detach();
  }
  HANDLE Event() const { return FAvailable.Get(); }
  bool Pop(std::string& ALine) {
    std::lock_guard<std::mutex> guard(FLock);
    if (FLines.empty()) return false;
    ALine = std::move(FLines.front());
    FLines.pop_front();
    return true;
  }

 private:
  void Push(std::string ALine) {
    {
      std::lock_guard<std::mutex> guard(FLock);
      FLines.push_back(std::move(ALine));
    }
    FAvailable.SetEvent();
  }

  std::mutex FLock;
  std::deque<std::string> FLines;
  unique_event FAvailable = unique_event::Create(TEventReset::Auto);
  std::thread FReader;
};

// Dispatches window messages and runs commands until "quit". A command runs on this
// thread, the transport window's, which meanwhile still answers what is sent to it.
void Run(TInputLines& AInput, TCoreCommands& ACommands, TCoreLog& ALog) {
  const HANDLE input = AInput.Event();
  for (;;) {
    const DWORD woke = ::MsgWaitForMultipleObjectsEx(1, &input, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_OBJECT_0) {
      std::string line;
      while (!ACommands.QuitRequested() && AInput.Pop(line)) {
        try {
          ACommands.Run(nlohmann::json::parse(line));
        } catch (const std::exception& e) {
          ALog.Write("error", {{"text", e.what()}, {"line", line}});
        }
      }
    }
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return;
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
}

}  // namespace

int main() {
  TArguments arguments;
  if (!ParseArguments(arguments)) {
    std::cerr << "usage: kwcore.exe /scenario:FILE /log:FILE [/agentpid:PID]\n";
    return 64;
  }
  try {
    TCoreLog log(arguments.Log);
    try {
      const TScenario scenario = LoadScenario(arguments.Scenario);
      transport::SetTransportSystemID(scenario.TransportSystemID);
      // The default cipher deciphers the unlock password.
      security::RegisterCpxSecurityProvider();
      RegisterCoreMessageClasses(scenario.Messages);
      TCoreCommands commands(log, scenario, arguments.AgentPID);
      auto& listener = transport::GlobalProcessWindowListener(
          [&]() -> std::unique_ptr<transport::TtsGlobalProcessWindowListener> {
            return std::make_unique<TCoreListener>(
                scenario, log, [&](const nlohmann::json& ACommand) { commands.RunInAnswer(ACommand); });
          });
      std::unique_ptr<TCoreLoop> loop;
      if (scenario.Loop.is_object()) {
        loop = std::make_unique<TCoreLoop>(
            scenario, log, listener, [&](const nlohmann::json& ACommand) { commands.RunInAnswer(ACommand); });
      }
      {
        const TCoreCaptionButton captionButton(scenario.CaptionButtonSection, listener.Window());
        commands.SetCaptionButton(&captionButton);
        // Never freed: its thread may still be reading when the program ends.
        auto* input = new TInputLines;
        log.Write("ready", {{"pid", ::GetCurrentProcessId()}, {"window", HandleToUInt32(listener.Window())}});
        Run(*input, commands, log);
        commands.SetCaptionButton(nullptr);
      }
      loop.reset();
      transport::FreeGlobalProcessWindowListener();
      log.Write("stopped");
      return 0;
    } catch (const std::exception& e) {
      log.Write("error", {{"text", e.what()}});
      return 2;
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
}
