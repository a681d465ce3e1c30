#pragma once

// Before the headers that declare GetClassName, which <windows.h> renames.
#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "CoreLog.h"
#include "CoreScenario.h"
#include "transport/win32/WinListener.h"

// The reference main process's global process window listener: logs every message of a
// class it knows and answers it as the scenario says.
namespace kw::kwcore {

class TCoreListener final : public transport::TtsGlobalProcessWindowListener {
 public:
  using TRunCommand = std::function<void(const nlohmann::json& ACommand)>;

  // ARunCommand carries out the commands an answer sends first.
  TCoreListener(const TScenario& AScenario, TCoreLog& ALog, TRunCommand ARunCommand);
  ~TCoreListener() override;

 protected:
  void MessageQueued(transport::TtsCustomMessageQueueItem& AQueueItem) override;
  void ReturnResult(transport::TtsCustomMessageQueueItem& AQueueItem) override;

 private:
  void ehHandled(transport::TtsCustomMessage& AMessage);
  // Logs the message and finds its rule (null when none applies).
  const TAnswerRule* Receive(transport::TtsCustomMessage& AMessage, bool AQueued);
  // Sets the rule's results, after kwcore's own answer.
  void Answer(transport::TtsCustomMessage& AMessage, const TAnswerRule* ARule);
  // Runs the rule's commands, and ends the process when the rule says so.
  void BeforeAnswer(const TAnswerRule& ARule);
  void Spoil(const transport::TtsWinMessageQueueItem& AQueueItem, const std::string& AHow);
  void AnswerLater();

  struct TLaterAnswer {
    uint64_t Due;
    transport::TtsCustomMessage* Message;
    const TAnswerRule* Rule;
  };

  const TScenario& FScenario;
  TCoreLog& FLog;
  TRunCommand FRunCommand;
  // Handled messages whose answer is to be spoilt, until their result is written.
  std::map<const transport::TtsCustomMessage*, std::string> FToSpoil;

  std::mutex FLaterLock;
  std::condition_variable FLaterChanged;
  std::vector<TLaterAnswer> FLater;
  bool FStopping = false;
  std::thread FAnswering;
};

}  // namespace kw::kwcore
