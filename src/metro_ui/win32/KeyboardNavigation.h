#pragma once

#include <windows.h>

// The dialogs are modeless windows of a thread whose message loops (the program's, and the
// waits of the requests the dialogs send) know nothing of dialogs. A message hook of the
// thread, set while a dialog is registered, gives each dialog the dialog manager's keyboard
// handling whichever loop takes the message: Tab and Shift+Tab between its controls, Enter
// for the default button, Escape for Cancel, Alt with an access key.
namespace kw::metro_ui {

// The calling thread's dialogs; called on the dialog's own thread.
void RegisterDialogKeyboard(HWND ADialog);
void UnregisterDialogKeyboard(HWND ADialog);
// Whether the calling thread's hook is set: exactly while it has a dialog registered.
bool DialogKeyboardHooked();

}  // namespace kw::metro_ui
