#pragma once

#include <windows.h>

#include <cstdint>

#include <nlohmann/json.hpp>

#include "CoreLog.h"

// The commands the reference main process takes on its standard input, one JSON object a
// line (README.md has them all). Each is logged as done when it is over.
namespace kw::kwcore {

class TCoreCommands {
 public:
  TCoreCommands(TCoreLog& ALog, uint32_t AAgentPID) : FLog(ALog), FAgentPID(AAgentPID) {}

  // Never raises: a command that fails is logged with its error, then as done.
  void Run(const nlohmann::json& ACommand);
  // A command as an answer runs it: the same, without the closing line.
  void RunInAnswer(const nlohmann::json& ACommand);

  bool QuitRequested() const { return FQuit; }

 private:
  void Execute(const nlohmann::json& ACommand);
  void Send(const nlohmann::json& ACommand);
  void Stats();

  TCoreLog& FLog;
  uint32_t FAgentPID;
  bool FQuit = false;
};

}  // namespace kw::kwcore
