#pragma once

#include <windows.h>

#include <cstdint>

namespace kw::shell {

// Dispatches the calling thread's messages until WM_QUIT; returns its exit code.
int RunMessageLoop();

// How the main thread waits while something it has asked to end winds down: each call
// waits at most AMilliseconds for a message and dispatches what has come, so that windows
// of this thread go on answering (a call the other thread makes may need them). A WM_QUIT
// met meanwhile is kept and posted again once the object goes, for the loop it was meant for.
class TMessagePump {
 public:
  TMessagePump() = default;
  ~TMessagePump();
  TMessagePump(const TMessagePump&) = delete;
  TMessagePump& operator=(const TMessagePump&) = delete;

  void operator()(uint32_t AMilliseconds);

 private:
  bool FQuit = false;
  int FExitCode = 0;
};

}  // namespace kw::shell
