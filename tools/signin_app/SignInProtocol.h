#pragma once

#include <windows.h>

#include <string>

// How a test drives the test sign-in application from another process. The application
// shows one window of class SignInWindowClass; a test finds it by the process, sends it the
// messages below (synchronously, so that whatever the application raises has been raised
// when the call returns) and types by sending WM_SETTEXT to a box.
//
// Command line: [--variant NAME] [--ready EVENT]. NAME is one of the variants below (plain
// when absent); EVENT names an event the application sets once its window is shown.
// --content-for PANEL (a window handle in decimal) runs the content process of the
// hosted-content variant, which the application starts itself.
namespace kw::signin {

inline constexpr wchar_t SignInWindowClass[] = L"KwSignInWindow";
inline constexpr wchar_t SignInPanelClass[] = L"KwSignInPanel";
inline constexpr wchar_t SignInTitle[] = L"Contoso Mail";

// wParam: a control's identifier. The control takes the keyboard focus.
inline constexpr UINT WM_SIGNIN_FOCUS = WM_APP + 1;
// wParam: a button's identifier. The button is pressed as by the user.
inline constexpr UINT WM_SIGNIN_INVOKE = WM_APP + 2;
// wParam: a box's identifier. The application reads the box's text itself (as no other
// process may read a password box) into its value section; the result is 1 when it did.
inline constexpr UINT WM_SIGNIN_READ = WM_APP + 3;

// The window thread stops answering for good, as a hung application does: it acknowledges
// the message (so that the sender goes on) and then sleeps in its window procedure until the
// process is ended. Nothing it was sent afterwards is handled.
inline constexpr UINT WM_SIGNIN_HANG = WM_APP + 4;

// The value section: a named section of ValueSectionSize bytes holding the last text read,
// as a 32-bit count of UTF-16 units and the units.
inline constexpr DWORD ValueSectionSize = 65536;
inline std::wstring ValueSectionName(DWORD AProcessId) {
  return L"KwSignInApp.Value." + std::to_wstring(AProcessId);
}

// Control identifiers; a variant uses some of them.
enum TSignInControl : int {
  IdHost = 200,   // a container around the panel (child-container variant)
  IdPanel = 201,  // the container of the form's controls
  IdTitle = 100,  // "Sign in to Contoso Mail"
  IdLogin = 102,  // the login box ("Email address")
  IdPassword = 104,
  IdConfirm = 106,  // a second password box (two-passwords variant)
  IdOther = 108,    // an edit box that is not the login box (by-position, by-keyword)
  IdRemember = 110,
  IdSubmit = 112,
  // A box's label has the box's identifier minus one.
};

// The variants, as the command line names them.
inline constexpr const wchar_t* SignInVariants[] = {
    L"plain",              // login above password in a panel: the plain sign-in page
    L"two-passwords",      // a password box and its confirmation: no form
    L"by-position",        // two other boxes; the login box is the one just above the password box
    L"by-keyword",         // no box near the password box; the login box is named "Username"
    L"disabled-password",  // the password box is disabled: no form
    L"child-container",    // the panel sits in a further container of the window
    L"hosted-content",     // the login and password boxes are made by a process the application started
};

}  // namespace kw::signin
