#include "CaptionButton.h"

#include "util/win32/HandleValue.h"

namespace kw::kwcore {

TCoreCaptionButton::TCoreCaptionButton(std::u16string_view ASectionName, HWND AWindow)
    : FSection(ASectionName), FWindow(HandleToUInt32(AWindow)) {
  const transport::TCaptionButtonInfo info = FSection.Info();
  // The process first: a reader that finds the new window finds its process beside it.
  info.SetdwPID(::GetCurrentProcessId());
  info.SethMainWindow(FWindow);
}

TCoreCaptionButton::~TCoreCaptionButton() {
  const transport::TCaptionButtonInfo info = FSection.Info();
  if (info.hMainWindow() == FWindow) info.SethMainWindow(0);
}

}  // namespace kw::kwcore
