#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "metro_ui/MetroMessages.h"
#include "transport/TransportSystem.h"
#include "util/Streams.h"

// The agent's commands: the fills the user chose in this process's dialogs. They come from
// this process's main thread only, in memory, through a dispatcher the program hands to the
// notification layer; no window another process can post to leads here.
namespace kw::metro {

// Holds the commands until the agent's next wake-up takes them all. Shared by the agent, the
// program that wires it and every dispatcher to it, so that none outlives what it uses.
class TAgentCommands {
 public:
  // Commands beyond this many, waiting for an agent that does not take them, are refused.
  static constexpr size_t Capacity = 64;

  // Any thread: one command as a dispatcher wrote it, its class name and its property block.
  // False, with nothing queued, for a class that is no command of the agent's, a block that
  // does not read, or a full queue.
  bool Receive(TStream& APayload);
  // The agent thread: every command queued so far, oldest first.
  std::vector<std::unique_ptr<metro_ui::TkwmFill>> TakeFills();
  size_t Count();

  // Called on the receiving thread each time a command was queued: the agent wakes at once
  // instead of at its next pass.
  void SetOnQueued(std::function<void()> AEvent);

 private:
  std::mutex FLock;
  std::deque<std::unique_ptr<metro_ui::TkwmFill>> FFills;
  std::function<void()> FOnQueued;
};

// Delivers one-way messages to the agent's commands. Nothing that waits for an answer goes
// this way: the agent answers nothing.
class TAgentCommandDispatcher final : public transport::TtsCustomDispatcher {
 public:
  // ACommands must not be null.
  explicit TAgentCommandDispatcher(std::shared_ptr<TAgentCommands> ACommands);

 protected:
  std::unique_ptr<transport::TtsCustomDispatchMessageContext> CreateDispatchContext(
      transport::TtsCustomMessage& AMessage) override;
  bool SendData(transport::TtsCustomMessage& AMessage,
                transport::TtsCustomDispatchMessageContext& AContext) override;
  bool ProcessSendResult(transport::TtsCustomMessage& AMessage,
                         transport::TtsCustomDispatchMessageContext& AContext) override;
  bool PostData(transport::TtsCustomDispatchMessageContext& AContext) override;

 private:
  std::shared_ptr<TAgentCommands> FCommands;
};

}  // namespace kw::metro
