#pragma once

#include <functional>

#include "transport/win32/WinListener.h"

namespace kw::shell {

// The process's global process window listener as this program makes it: besides what
// every such listener does, it says when a fill command has been queued, so that the agent
// takes it at once instead of at its next pass.
class TProcessListener final : public transport::TtsGlobalProcessWindowListener {
 public:
  // Called on the listener's thread, under its lock, each time a TkwmFill is queued;
  // unset: nobody is told.
  void SetOnFillQueued(std::function<void()> AEvent);

 protected:
  void MessageQueued(transport::TtsCustomMessageQueueItem& AQueueItem) override;

 private:
  std::function<void()> FOnFillQueued;
};

// The global process window listener, made as a TProcessListener on the first call (in
// the calling thread, which then owns its window); raises an error when the process made
// another kind first.
TProcessListener& ProcessListener();

}  // namespace kw::shell
