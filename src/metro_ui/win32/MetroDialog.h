#pragma once

#include <windows.h>

#include <memory>
#include <string_view>

#include "util/MethodEvent.h"
#include "util/ScopeExit.h"
#include "util/win32/UniqueHandle.h"

// The common part of the three dialogs: a top-level window of the main thread whose object
// lives exactly as long as the window.
//
// Ownership. A dialog is made by its class's Create, which returns a pointer that does not
// own it: the window owns the object, and the object is deleted when the window has gone
// (WM_NCDESTROY), right after its OnDestroy event. Whoever keeps the pointer binds OnDestroy
// and clears the pointer there; it never deletes the object and never destroys the window
// itself. A dialog ends in one of two ways:
//   Close()  the user's close (Cancel, the close box, Escape, the system's close command and
//            the owner's close alike): the dialog may refuse it, else it hides and frees
//            itself once the message it posts is taken, as a form whose close action is
//            "free" does;
//   Free()   the owner's end of the dialog without asking, at once.
// Neither destroys the dialog under its own code: while the dialog is calling one of its
// events (a request to the main process waits there, dispatching messages meanwhile), both
// are carried out once that call has returned.
//
// Main thread only: the dialogs and their owner live on the thread that made them.
namespace kw::metro_ui {

class TMetroDialog;
using TDialogNotifyEvent = TMethodEvent<TMetroDialog&>;

class TMetroDialog {
 public:
  TMetroDialog(const TMetroDialog&) = delete;
  TMetroDialog& operator=(const TMetroDialog&) = delete;

  HWND Handle() const { return FWindow; }
  // The dots per inch the dialog is laid out for; its measures are stated at 96.
  int Dpi() const { return FDpi; }
  void SetOnDestroy(TDialogNotifyEvent AEvent) { FOnDestroy = AEvent; }

  void Close();
  void Free();

 protected:
  struct TWindowSettings {
    const wchar_t* ClassName = nullptr;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    std::u16string_view Caption;
    // Kept in the topmost band: put back there, without taking the focus, whenever the
    // window moves, changes size, order or visibility.
    bool StayOnTop = true;
  };

  TMetroDialog() = default;
  virtual ~TMetroDialog() = default;

  // Makes a TDialog with its hidden window and controls; from then on the window owns it.
  // Raises EOSError, with nothing left behind, when the window or a control cannot be made.
  template <class TDialog>
  static TDialog* MakeDialog() {
    std::unique_ptr<TDialog> made(new TDialog);
    made->CreateHandle(made->WindowSettings());
    TDialog* dialog = made.release();
    try {
      dialog->FormCreate();
      dialog->DpiChanged();
    } catch (...) {
      dialog->Free();
      throw;
    }
    return dialog;
  }
  // Shows the window, brings it forward and paints it at once.
  void ShowDialog();
  // Lays the dialog out for ADpi when it is not laid out for it already.
  void UseDpi(int ADpi);
  // The window's size for a client area of AWidth by AHeight; its position stays.
  void SetClientSize(int AWidth, int AHeight);
  void MoveTo(int ALeft, int ATop);
  // In the middle of the work area of the monitor the foreground window is on (the
  // application the dialog is for), at that monitor's dots per inch.
  void CenterOnScreen();

  // Calls AEvent, which belongs to the owner, with the dialog kept alive throughout: a close
  // or free asked for during the call is carried out once it returns.
  template <class TCall>
  void CallOut(TCall&& AEvent) {
    ++FCallDepth;
    auto leave = ScopeExit([this]() noexcept { LeaveCallOut(); });
    AEvent();
  }

  // A design measure at the dialog's dots per inch.
  int Scaled(int AValue) const;
  COLORREF BackgroundColor() const { return ::GetSysColor(COLOR_BTNFACE); }

  // What the dialogs add. Everything is called on the dialog's thread.
  virtual TWindowSettings WindowSettings() const = 0;
  // The controls, once the window exists; DpiChanged follows.
  virtual void FormCreate() = 0;
  // The fonts and the layout for Dpi(); called once the window exists and on every change.
  virtual void DpiChanged() = 0;
  // The user's close: false refuses it.
  virtual bool FormCloseQuery() { return true; }
  // The window is going: controls still exist, secrets are wiped here.
  virtual void FormDestroy() noexcept {}
  // WM_COMMAND; true when handled. IDCANCEL (Escape) closes unless handled.
  virtual bool Command(int AId, int ACode, HWND AControl) = 0;
  virtual bool DrawItem(const DRAWITEMSTRUCT& AItem) = 0;
  virtual void Paint(HDC ADC) = 0;
  // The background a static or edit control is drawn on.
  virtual HBRUSH ControlBrush(HWND AControl, HDC ADC);
  // The button Enter presses; 0 for none.
  virtual int DefaultButtonId() const { return 0; }
  // Messages the dialog handles itself; true when AResult is the answer.
  virtual bool HandleMessage(UINT AMessage, WPARAM AWParam, LPARAM ALParam, LRESULT& AResult);

 private:
  static LRESULT CALLBACK StaticWndProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) noexcept;
  LRESULT WndProc(UINT AMessage, WPARAM AWParam, LPARAM ALParam);
  void WindowPosChanged();
  // The window has gone: OnDestroy, then the object is deleted.
  void Destroyed() noexcept;
  void LeaveCallOut() noexcept;
  void PostRelease();
  // Made at the dots per inch of the monitor it is made on.
  void CreateHandle(const TWindowSettings& ASettings);

  HWND FWindow = nullptr;
  // The window was made: from then on it owns the object.
  bool FCreated = false;
  int FDpi = 96;
  bool FStayOnTop = true;
  bool FRestoringTopmost = false;
  // Closed or freed: hidden and on its way out.
  bool FEnding = false;
  bool FReleasePending = false;
  int FCallDepth = 0;
  TDialogNotifyEvent FOnDestroy;
  unique_hbrush FBackground;
};

}  // namespace kw::metro_ui
