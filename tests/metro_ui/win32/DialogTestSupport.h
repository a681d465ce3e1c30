#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "metro_ui/win32/MetroDialog.h"
#include "util/win32/UniqueHandle.h"

// What the dialogs' tests under Wine share: driving controls as a user would, watching a
// dialog's end, and the process's count of GDI and USER objects.
namespace kw::metro_ui::test {

// Everything this thread has been sent or posted so far, dispatched.
void Pump();
// Dispatches messages until ADone or the test deadline; false at the deadline.
bool PumpUntil(const std::function<bool()>& ADone);

void Click(HWND AButton);
void Type(HWND AEdit, std::u16string_view AText);
std::u16string Text(HWND AWindow);
bool Visible(HWND AWindow);
RECT WindowRect(HWND AWindow);
HWND Item(const TMetroDialog& ADialog, int AId);

// Binds a dialog's OnDestroy and keeps the pointer as the notification layer does: cleared
// when the dialog has gone.
class TDialogWatch {
 public:
  template <class TDialog>
  TDialog* Watch(TDialog* ADialog) {
    FDialog = ADialog;
    ADialog->SetOnDestroy(TDialogNotifyEvent::Bind<&TDialogWatch::ehDestroy>(this));
    return ADialog;
  }
  bool Alive() const { return FDialog != nullptr; }
  int Destroyed() const { return FDestroyed; }
  // Frees a dialog still alive, for a test's end.
  void FreeIfAlive() {
    if (FDialog) FDialog->Free();
  }
  // Dispatches messages until the dialog has gone.
  bool WaitUntilGone() {
    return PumpUntil([this] { return !Alive(); });
  }

 private:
  void ehDestroy(TMetroDialog& ASender) {
    if (&ASender == FDialog) FDialog = nullptr;
    ++FDestroyed;
  }

  TMetroDialog* FDialog = nullptr;
  int FDestroyed = 0;
};

// A dialog's end at a test's end, whatever happened in it.
struct TFreeAtEnd {
  TDialogWatch& Watch;
  ~TFreeAtEnd() {
    Watch.FreeIfAlive();
    Pump();
  }
};

struct TGuiObjects {
  uint32_t Gdi = 0;
  uint32_t User = 0;
  friend bool operator==(const TGuiObjects&, const TGuiObjects&) = default;
};

// The process's GDI and USER objects. GetGuiResources answers on Windows; Wine 8 answers 0
// for both, and then the GDI objects are counted in the process's GDI handle table (which
// Wine maps into the process as Windows does, at the process environment block's
// GdiSharedHandleTable) and the USER objects are the process's windows.
TGuiObjects ProcessGuiObjects();
// Whether the figures are the system's own (GetGuiResources) or the counts above.
bool GuiResourcesAnswered();

}  // namespace kw::metro_ui::test
