#pragma once

#include <windows.h>

// The dots per inch a window is drawn at. The program declares itself aware of each
// monitor's own: on Windows 10 the system says what a window's and a monitor's are; Windows
// 8 and 8.1 know one for the whole desktop (8.1 also a monitor's), which is then taken.
namespace kw::metro_ui {

int WindowDpi(HWND AWindow);
// The monitor's nearest to the point.
int MonitorDpiAt(POINT APoint);
// The window rectangle whose client area is AClient, for a window of those styles at ADpi.
RECT WindowRectForClient(const RECT& AClient, DWORD AStyle, DWORD AExStyle, int ADpi);
// The work area of the monitor nearest to AWindow (the primary one for none).
RECT WorkAreaOf(HWND AWindow);

}  // namespace kw::metro_ui
