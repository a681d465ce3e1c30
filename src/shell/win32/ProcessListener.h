#pragma once

#include "transport/win32/WinListener.h"

namespace kw::shell {

// The process's global process window listener as this program makes it: a fill command
// that arrives at the window came from another process, as this process gives its agent
// the fills in memory, and it is dropped unseen.
class TProcessListener final : public transport::TtsGlobalProcessWindowListener {
 protected:
  bool AcceptsMessage(transport::TtsCustomMessage& AMessage) override;
};

// The global process window listener, made as a TProcessListener on the first call (in
// the calling thread, which then owns its window); raises an error when the process made
// another kind first.
TProcessListener& ProcessListener();

}  // namespace kw::shell
