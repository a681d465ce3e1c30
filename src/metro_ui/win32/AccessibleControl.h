#pragma once

#include <windows.h>

#include <oleacc.h>

#include <string_view>

// What a screen reader, and the accessibility backend of this project, read from the
// dialogs' controls: each control's MSAA client object is the system's own, with the role
// the control plays, a name where the control's text gives none (a text box's name is its
// cue text), and for a password box the protected state and no value.
namespace kw::metro_ui {

struct TAccessibility {
  TAccessibility(LONG ARole, std::u16string_view AName = {}, bool AProtected = false)
      : Role(ARole), Name(AName), Protected(AProtected) {}

  LONG Role = ROLE_SYSTEM_CLIENT;
  // Empty: the system's name, the control's text without its access-key mark.
  std::u16string_view Name;
  bool Protected = false;
};

// Answers WM_GETOBJECT for AControl's client object from now until the control goes; once
// for each control. The object keeps copies of the values: screen readers call it on
// threads of their own.
void SetAccessibility(HWND AControl, const TAccessibility& AAccessibility);

}  // namespace kw::metro_ui
