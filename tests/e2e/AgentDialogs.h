#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "metro/win32/SignInAppProcess.h"
#include "support/win32/MessagePump.h"

// The agent's dialogs as a user at the screen meets them: windows of TileAgent.exe found by
// their class, worked through their controls with window messages, as a click or typing
// reaches them: typing sets a box's text, a click is posted to its button. Every call that
// waits for the agent's answer is bounded, so that a hung agent stops nothing here. And the
// desktop around them: another application the user switches to, a click into the sign-in
// application.
namespace kw::e2e {

class TAgentDialogs {
 public:
  explicit TAgentDialogs(uint32_t AAgentPid) : FAgentPid(AAgentPid) {}

  // The agent's visible window of that class; null when it shows none.
  HWND Shown(const wchar_t* AClassName) const;
  // Waits, pumping this thread's messages, until one is shown; null at the deadline.
  HWND WaitShown(const wchar_t* AClassName, uint32_t ATimeoutMs = kw::test::kTestDeadlineMs) const;
  // Waits until the agent shows none of that class; false at the deadline.
  bool WaitGone(const wchar_t* AClassName, uint32_t ATimeoutMs = kw::test::kTestDeadlineMs) const;
  // The agent's visible windows: its dialogs, as its general form is hidden.
  int VisibleWindows() const;

  // Sets the text of the dialog's control AId, as typing would leave it; false when the
  // agent did not take it.
  bool Type(HWND ADialog, int AId, std::u16string_view AText) const;
  // Clicks the dialog's button AId; the agent handles the click in its own time.
  bool Press(HWND ADialog, int AId) const;
  // The text of the dialog's control AId; empty when the agent did not answer.
  std::u16string Text(HWND ADialog, int AId) const;
  // Waits until the control's text is AText; false at the deadline.
  bool WaitText(HWND ADialog, int AId, std::u16string_view AText,
                uint32_t ATimeoutMs = kw::test::kTestDeadlineMs) const;

  // The choose-login dialog's rows in order: each row's login as the row shows it.
  std::vector<std::u16string> Logins(HWND AChooseLogin) const;
  // Clicks Launch on the row of that index (0 the first).
  bool PressLaunch(HWND AChooseLogin, int AIndex) const;

 private:
  uint32_t FAgentPid;
};

// A window of this process's own, which the user switches to: another application.
class TAnotherApplication {
 public:
  static constexpr const wchar_t* ClassName = L"KwAnotherApplication";

  TAnotherApplication();
  ~TAnotherApplication();
  TAnotherApplication(const TAnotherApplication&) = delete;
  TAnotherApplication& operator=(const TAnotherApplication&) = delete;

  // Brings it to the foreground with the focus in its text box, as a click into it does.
  void Activate() const;

 private:
  HWND FWindow = nullptr;
  HWND FBox = nullptr;
};

// What a user's click into one of the application's controls does: its window comes to the
// foreground and the control takes the focus.
void ClickInto(metro::test::TSignInAppProcess& AApp, int AId);

}  // namespace kw::e2e
