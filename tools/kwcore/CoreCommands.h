#pragma once

#include <windows.h>

#include <cstdint>

#include <nlohmann/json.hpp>

#include "CaptionButton.h"
#include "CoreLog.h"
#include "CoreScenario.h"

// The commands the reference main process takes on its standard input, one JSON object a
// line (README.md has them all). Each is logged as done when it is over.
namespace kw::kwcore {

class TCoreCommands {
 public:
  // Without AAgentPID the agent is the process the caption-button record names, when there
  // is one.
  TCoreCommands(TCoreLog& ALog, const TScenario& AScenario, uint32_t AAgentPID)
      : FLog(ALog), FScenario(AScenario), FAgentPID(AAgentPID) {}

  // Where kwcore published its window; null until then.
  void SetCaptionButton(const TCoreCaptionButton* ACaptionButton) { FCaptionButton = ACaptionButton; }

  // Never raises: a command that fails is logged with its error, then as done.
  void Run(const nlohmann::json& ACommand);
  // A command as an answer runs it: the same, without the closing line.
  void RunInAnswer(const nlohmann::json& ACommand);

  bool QuitRequested() const { return FQuit; }

 private:
  void Execute(const nlohmann::json& ACommand);
  void Send(const nlohmann::json& ACommand);
  void Stats();
  uint32_t AgentPID() const;

  TCoreLog& FLog;
  const TScenario& FScenario;
  const TCoreCaptionButton* FCaptionButton = nullptr;
  uint32_t FAgentPID;
  bool FQuit = false;
};

}  // namespace kw::kwcore
