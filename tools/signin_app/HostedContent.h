#pragma once

#include <windows.h>

#include <vector>

// The hosted-content variant: the sign-in boxes live in a process that the application starts
// and that puts them into the application's panel, as an application hosting web content has
// it. Both sides run the same program; the content process is started with --content-for.
namespace kw::signin {

// One box the content process makes: its identifier, style and place in screen coordinates.
struct THostedBox {
  int Id;
  DWORD Style;
  RECT Rect;
};

// In the application: starts the content process for APanel and waits, serving the
// application's messages, until all of ABoxes are there. False when they did not come in time.
bool StartContentProcess(HWND APanel, const std::vector<THostedBox>& ABoxes);
// In the content process: makes ABoxes in APanel, whose place on the screen is APanelRect,
// and serves them until the application ends; the process's exit code.
int RunContentProcess(HWND APanel, const RECT& APanelRect, const std::vector<THostedBox>& ABoxes);
// In the application: a command for a box of the content process, which carries it out itself
// (as another process may neither focus nor read it); the box's answer.
LRESULT ForwardToContent(HWND ABox, UINT AMessage);

}  // namespace kw::signin
