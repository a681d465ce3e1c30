#pragma once

#include <windows.h>

#include <oleacc.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "metro/AutomationIds.h"
#include "metro/CallCounter.h"
#include "metro/PropertyValue.h"
#include "util/win32/ComTypes.h"

// One window as the accessibility backend reads it: plain Win32 for what the window manager
// knows (class, styles, process, tree, rectangle), its MSAA client object for what only the
// application knows (role, name, state, value). Each is asked once per look. The MSAA calls
// and the messages it sends are counted in the calls it is given.
namespace kw::metro {

class TMsaaWindow {
 public:
  TMsaaWindow(HWND AWindow, TPlatformCalls& ACalls) : FWindow(AWindow), FCalls(ACalls) {}
  TMsaaWindow(const TMsaaWindow&) = delete;
  TMsaaWindow& operator=(const TMsaaWindow&) = delete;

  HWND Window() const { return FWindow; }
  std::optional<TPropertyValue> Property(TPropertyId AId);
  // The client object's value (Value and LegacyIAccessible patterns); nothing when it is
  // refused, as a password box's is.
  std::optional<std::u16string> AccValue();
  // Writes through put_accValue, else WM_SETTEXT; AText is the caller's, copies are wiped.
  bool SetValue(std::u16string_view AText);

  bool IsDesktop() const { return FWindow == ::GetDesktopWindow(); }
  bool IsTopLevel() const;
  int32_t ControlType();
  bool HasValuePattern() { return ControlType() == TControlTypeId::Edit; }
  bool HasWindowPattern() const { return IsTopLevel(); }

 private:
  const std::u16string& ClassName();
  LONG Style() const { return ::GetWindowLongW(FWindow, GWL_STYLE); }
  LONG ExStyle() const { return ::GetWindowLongW(FWindow, GWL_EXSTYLE); }
  IAccessible* Accessible();
  std::optional<LONG> Role();
  std::optional<LONG> State();
  std::optional<std::u16string> AccName();

  HWND FWindow;
  TPlatformCalls& FCalls;
  std::optional<std::u16string> FClassName;
  bool FAccessibleAsked = false;
  TComPtr<IAccessible> FAccessible;
  std::optional<std::optional<LONG>> FRole;
  std::optional<std::optional<LONG>> FState;
};

// The window's process; 0 for a window that is gone.
uint32_t WindowProcessId(HWND AWindow);

}  // namespace kw::metro
