#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "signin_app/SignInProtocol.h"
#include "support/win32/TestProcess.h"
#include "util/win32/UniqueHandle.h"

namespace kw::metro::test {

// The test sign-in application running in a process of its own, and what a user does to it.
// Every action waits until the application has handled it, so that whatever it raised has
// been raised when the call returns. The process is ended when the object goes.
class TSignInAppProcess {
 public:
  // Starts the variant (in AFolder, when given) and waits until its window is shown; raises
  // an Exception when it does not come up within the tests' deadline.
  explicit TSignInAppProcess(std::u16string_view AVariant = u"plain", std::u16string_view AFolder = {});

  uint32_t ProcessId() const { return FProcess.Pid(); }
  kw::test::TTestProcess& Process() { return FProcess; }
  // The full path of the application's executable, as the system names it.
  static std::u16string ImagePath();
  HWND Window() const { return FWindow; }
  // Null for a control the variant does not have.
  HWND Control(int AId) const;

  void Focus(int AId);
  // As typing would: the box's text is replaced, the box reports the change.
  void Type(int AId, std::u16string_view AText);
  void Invoke(int AId);
  // The window closes and the application ends.
  void Close();
  // The application ends at once, its window gone without a word.
  void Kill();
  // What its exit code is to be: 0 for an application closed or still to be closed, 1 once
  // it was killed.
  uint32_t ExpectedExitCode() const { return FKilled ? 1u : 0u; }
  // The application's window thread stops answering, for good: from now on it handles
  // nothing, until it is killed. False when it did not take the command.
  bool Hang();
  // The box's text as the application reads it itself.
  std::u16string Value(int AId);

 private:
  // Sends to the application's window and waits for it; false when it did not answer.
  bool Send(UINT AMessage, WPARAM AWParam, LPARAM ALParam = 0);

  // Made before the process, which sets it once its window is shown.
  std::u16string FReadyName;
  unique_event FReady;
  kw::test::TTestProcess FProcess;
  HWND FWindow = nullptr;
  bool FKilled = false;
};

}  // namespace kw::metro::test
