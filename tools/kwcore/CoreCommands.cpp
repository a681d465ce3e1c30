#include "CoreCommands.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "CoreMessages.h"
#include "MetroSide.h"
#include "ProcessHandles.h"
#include "PropertyJson.h"
#include "transport/win32/MappedObject.h"
#include "transport/win32/WinDispatcher.h"
#include "transport/win32/WindowTransport.h"
#include "util/win32/HandleValue.h"

namespace kw::kwcore {

using nlohmann::json;
using namespace kw::transport;

void TCoreCommands::Run(const json& ACommand) {
  RunInAnswer(ACommand);
  FLog.Write("done", {{"command", ACommand.value("command", "")}, {"id", ACommand.value("id", json())}});
}

void TCoreCommands::RunInAnswer(const json& ACommand) {
  try {
    Execute(ACommand);
  } catch (const std::exception& e) {
    FLog.Write("error", {{"command", ACommand.value("command", "")}, {"text", e.what()}});
  }
}

void TCoreCommands::Execute(const json& ACommand) {
  const std::string command = ACommand.at("command").get<std::string>();
  if (command == "send") {
    Send(ACommand);
  } else if (command == "stats") {
    Stats();
  } else if (command == "hold") {
    // Neither pumps nor answers meanwhile, as a main process busy elsewhere.
    FLog.Write("holding");
    ::Sleep(ACommand.at("ms").get<DWORD>());
  } else if (command == "agent") {
    FAgentPID = ACommand.value("pid", 0u);
  } else if (command == "quit") {
    FQuit = true;
    ::PostQuitMessage(0);
  } else {
    FLog.Write("error", {{"command", command}, {"text", "no such command"}});
  }
}

uint32_t TCoreCommands::AgentPID() const {
  if (FAgentPID != 0 || !FCaptionButton) return FAgentPID;
  return FCaptionButton->TileAgentPID();
}

// "to" names a process (the agent by default), "window" a window handle instead; "numbers"
// gives the sections the next messages get; "repeat" sends that many. A Metro message
// takes what PrepareMetroMessage reads besides its properties.
void TCoreCommands::Send(const json& ACommand) {
  const std::u16string className = FromUtf8(ACommand.at("class").get<std::string>());
  std::vector<uint32_t> numbers;
  for (const json& number : ACommand.value("numbers", json::array()))
    numbers.push_back(number.get<uint32_t>());
  ThMappedObject::SetNextMappingNameIDs(numbers);
  const int repeat = std::max(1, ACommand.value("repeat", 1));
  HWND destination = nullptr;
  if (ACommand.contains("window")) {
    destination = WindowFromUInt32(ACommand.at("window").get<uint32_t>());
  } else {
    destination =
        TtsGlobalProcessWindowDispatcher::CreateFromPID(ACommand.value("to", AgentPID())).DestinationWnd();
  }
  TtsWinDispatcher dispatcher(destination);
  int succeeded = 0;
  std::unique_ptr<TtsCustomMessage> message;
  std::string error;
  for (int i = 0; i < repeat; ++i) {
    message = CreateCoreMessage(className);
    ApplyJsonProperties(message->Properties(), ACommand.value("properties", json::array()));
    PrepareMetroMessage(*message, ACommand, FScenario);
    try {
      if (dispatcher.Dispatch(message.get())) ++succeeded;
    } catch (const std::exception& e) {
      error = e.what();
    }
  }
  json entry = {{"class", ToUtf8(className)},
                {"ok", succeeded == repeat},
                {"succeeded", succeeded},
                {"properties", PropertiesToJson(message->Properties(), SecretsOf(*message))}};
  if (!error.empty()) entry["error"] = error;
  FLog.Write("sent", std::move(entry));
}

void TCoreCommands::Stats() {
  FLog.Write("stats", {{"sections", ThMappedObject::LiveObjects()},
                       {"sectionsCreated", ThMappedObject::SectionsCreated()},
                       {"clones", MappingCloneManager().Count()},
                       {"handles", OpenHandleCount()}});
}

}  // namespace kw::kwcore
