#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>

#include "transport/CatalogSubmit.h"

namespace kw::transport {

inline constexpr std::u16string_view PasswordAssistantClosedEventName =
    u"kwPasswordAssistantClosedEvent:{30F0EEE3-429D-4C23-85E6-11F7525F86AE}";

// How long a submit waits at most for the password assistant: long enough for a user to
// deal with it, short enough that a helper whose assistant died does not hang for ever.
inline constexpr uint32_t PasswordAssistantWaitBound = 10 * 60 * 1000;

// Waits until the named auto-reset event AEventName is signalled (made when no process has
// it yet, and reset first, so that only a close after the wait began counts), dispatching
// the calling thread's window messages meanwhile. False when ATimeoutMs ran out, when the
// event cannot be made, or when WM_QUIT arrived: that one is posted again, so that the
// thread's message loop still sees it and ends.
bool WaitForPasswordAssistantClosed(uint32_t ATimeoutMs = PasswordAssistantWaitBound,
                                    std::u16string_view AEventName = PasswordAssistantClosedEventName);

// The top-level window that AWindow belongs to through its parents and owners; null for
// null or for what is not a window.
HWND ApplicationWindowOf(HWND AWindow);

// The desktop of Windows for the catalog's submit messages.
class TWinCatalogDesktop final : public TCatalogDesktop {
 public:
  uint32_t ApplicationWindowOf(uint32_t AWindow) override;
  bool IsVirtualKeyboardShowed() override;
  void HideVirtualKeyboardBalloon(uint32_t AWindow) override;
  bool WaitForPasswordAssistantClosed() override;
};

// Start-up, after the transport's own window messages: registers the catalog's window
// messages and classes and names the desktop its submit messages use.
void InitializeSharedCatalog();

}  // namespace kw::transport
