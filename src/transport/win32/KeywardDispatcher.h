#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>

#include "transport/win32/WinDispatcher.h"

namespace kw::transport {

// The dispatcher to the main process. Each dispatch reads the main process's window from
// the caption-button record into its own context, so that a main process that starts,
// restarts or replaces its window is found by the next dispatch, and so that any number of
// threads dispatch through the one dispatcher at once. Without a record, or with no window
// in it, a send fails at once and a post is refused.
//
// A message that carries secrets (clear-text credentials, the enciphered master password)
// goes only to a window whose process runs the main process's program, "kwcore.exe": the
// record is writable by any process of the session, so a window left there by a main
// process that has ended, or planted there, receives nothing of them. The window's process
// is asked of the system, never taken from the record. Every other message goes to
// whatever window the record names.
class TKeywardDispatcher final : public TtsWinDispatcher {
 public:
  TKeywardDispatcher() = default;

 protected:
  // Null, so that the dispatch fails without writing anything, when the record names no
  // window, and for a message with secrets whose window is not the main process's.
  std::unique_ptr<TtsCustomDispatchMessageContext> CreateDispatchContext(TtsCustomMessage& AMessage) override;

 private:
  // A destination of its own would be one field for every thread: there is none.
  using TtsWinDispatcher::DestinationWnd;
  using TtsWinDispatcher::SetDestinationWnd;

  // Whether AProcessID, the owner of AWindow, runs the main process's program. The image is
  // looked up once for each window and kept until the record names another one.
  bool IsMainProcessWindow(HWND AWindow, uint32_t AProcessID);

  struct TCheckedWindow {
    HWND Window = nullptr;
    uint32_t ProcessID = 0;
    bool IsMainProcess = false;
  };
  std::mutex FCheckedLock;
  TCheckedWindow FChecked;
};

// The process's dispatcher to the main process, made on the first call under the singleton
// lock and kept until the program ends. Callers dispatch through it from any thread and
// never free it.
TKeywardDispatcher& KeywardDispatcher();

// Whether process AProcessID runs the main process's program ("kwcore.exe", any letter
// case), by the image name the system gives for it; false when it cannot be asked.
bool IsMainProcessImage(uint32_t AProcessID);

}  // namespace kw::transport
