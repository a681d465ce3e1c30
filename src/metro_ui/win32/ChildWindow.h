#pragma once

#include <windows.h>

// A child window of a dialog made by this code, whose object the dialog owns: the object
// travels in lpParam of CreateWindowExW and is reached from the window until it goes.
namespace kw::metro_ui {

class TChildWindow {
 public:
  TChildWindow(const TChildWindow&) = delete;
  TChildWindow& operator=(const TChildWindow&) = delete;

  // Null once the window has gone.
  HWND Handle() const { return FWindow; }

 protected:
  TChildWindow() = default;
  // Destroys the window when it is still there.
  virtual ~TChildWindow();

  // A visible child of AParent of the window class AClassName, registered on first use.
  // Raises EOSError.
  void CreateHandle(const wchar_t* AClassName, HWND AParent, DWORD AStyle, DWORD AExStyle, int AId);
  virtual LRESULT WndProc(UINT AMessage, WPARAM AWParam, LPARAM ALParam);

 private:
  static LRESULT CALLBACK StaticWndProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) noexcept;

  HWND FWindow = nullptr;
};

}  // namespace kw::metro_ui
