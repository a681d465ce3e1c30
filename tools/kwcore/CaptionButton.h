#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>

#include "transport/win32/ExchangeRecordSections.h"

namespace kw::kwcore {

// The caption-button record as the main process keeps it: opened (or made) at start, with
// kwcore's transport window and process identifier written into it, which is how the agent
// finds the main process. When kwcore stops, the window is cleared again if the record
// still names it; a kwcore that is killed leaves it behind, as a main process that crashes
// would.
class TCoreCaptionButton {
 public:
  // Raises EOSError when the section cannot be opened.
  TCoreCaptionButton(std::u16string_view ASectionName, HWND AWindow);
  ~TCoreCaptionButton();
  TCoreCaptionButton(const TCoreCaptionButton&) = delete;
  TCoreCaptionButton& operator=(const TCoreCaptionButton&) = delete;

  // The agent's process identifier as the agent last published it; 0 for none.
  uint32_t TileAgentPID() const { return FSection.Info().dwTileAgentPID(); }

 private:
  transport::TCaptionButtonInfoMappedObject FSection;
  uint32_t FWindow;
};

}  // namespace kw::kwcore
