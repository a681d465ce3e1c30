#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/win32/MessagePump.h"
#include "util/win32/UniqueHandle.h"

namespace kw::test {

// A helper program the test starts and waits for. One still running when the object goes
// is ended, so that no test leaves a process behind.
class TTestProcess {
 public:
  enum class TInput : uint8_t {
    // The test's own standard input.
    Inherited,
    // A pipe the test writes with WriteInput; closing it is the program's end of input.
    Pipe,
  };

  // Runs AProgram with AArguments as the rest of its command line, in AFolder when given
  // (else in the test's current folder); raises EOSError when the system cannot start it.
  TTestProcess(std::u16string_view AProgram, std::u16string_view AArguments,
               TInput AInput = TInput::Inherited, std::u16string_view AFolder = {});
  ~TTestProcess();
  TTestProcess(const TTestProcess&) = delete;
  TTestProcess& operator=(const TTestProcess&) = delete;

  uint32_t Pid() const { return FPid; }
  HANDLE Handle() const { return FProcess.Get(); }
  bool IsRunning() const;

  // Writes ABytes to the program's input pipe; false when it cannot (no pipe, the program
  // has gone).
  bool WriteInput(std::string_view ABytes);
  void CloseInput() { FInput.Reset(); }
  // Ends the program at once, as a crash or a kill would, and waits until it has gone.
  void Terminate();

  // The exit code, once the process has ended within ATimeoutMs; nullopt otherwise. With
  // APumpMessages the calling thread's messages are dispatched while it waits, for a
  // helper that sends to a window of this thread.
  std::optional<uint32_t> WaitForExit(uint32_t ATimeoutMs = kTestDeadlineMs, bool APumpMessages = false);

 private:
  unique_handle FProcess;
  unique_handle FInput;
  uint32_t FPid = 0;
};

// The full path of AFileName in the folder of the running test program, where the test
// helper programs are built.
std::u16string TestProgramPath(std::u16string_view AFileName);

}  // namespace kw::test
