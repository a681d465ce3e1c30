#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "metro_ui/win32/AccessibleControl.h"

// The standard controls the dialogs are made of, and what the dialogs do with their texts.
namespace kw::metro_ui {

// A visible child control of AParent. Raises EOSError when it cannot be made.
HWND CreateControl(HWND AParent, const wchar_t* AClass, std::u16string_view AText, DWORD AStyle, int AId,
                   const TAccessibility& AAccessibility, DWORD AExStyle = 0);

// An owner-drawn push button and an owner-drawn label; their texts are their accessible names.
HWND CreateButton(HWND AParent, std::u16string_view ACaption, int AId, bool ATabStop = true);
HWND CreateLabel(HWND AParent, std::u16string_view AText, int AId);

// The text of a control. For a secret, the caller wipes the result (ClearOnExit).
std::u16string WindowText(HWND AWindow);
void SetControlText(HWND AWindow, std::u16string_view AText);

// Moves AWindow to ARect in its parent's client coordinates.
void PlaceControl(HWND AWindow, const RECT& ARect);
void ShowControl(HWND AWindow, bool AVisible);
void SetControlFont(HWND AWindow, HFONT AFont);

}  // namespace kw::metro_ui
