#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string_view>

// The window messages that the product's processes register beside the shared catalog.
// This program handles none of them; it only sends the virtual keyboard's hide request.
namespace kw::transport {

inline constexpr std::array<std::u16string_view, 8> CatalogWindowMessageNames = {
    u"KWM_CheckWindow",
    u"KWM_Halt",
    u"KWM_CaptionButtonRepaint",
    u"KWM_CaptionButtonHideBalloon",
    u"KWM_VirtualKeyboardBalloonShow",
    u"KWM_VirtualKeyboardBalloonHide",
    u"KWM_AddIEBho",
    u"KWM_IETab_Visibility_Changed",
};

// Start-up: registers the eight messages and admits them, and WM_COPYDATA, through the
// user-interface privilege filter, so that processes of lower integrity reach this one's
// windows with them. The filter is asked only where user32 has it (Windows Vista and
// later). Registering again changes nothing.
void RegisterCatalogWindowMessages();

// The registered number of one of the eight names (registering it when needed); 0 when
// the system refused it.
UINT CatalogWindowMessage(std::u16string_view AName);

// Asks AWindow to hide the virtual keyboard's balloon with "KWM_VirtualKeyboardBalloonHide"
// (wParam and lParam 0), waiting at most 6767 ms and not at all for a window that hangs.
// True when the window handled the message.
bool HideVirtualKeyboardBalloon(HWND AWindow);

// Admits AMessage through the user-interface privilege filter where the system has one;
// false when the filter refused it.
bool AdmitWindowMessage(UINT AMessage);

}  // namespace kw::transport
