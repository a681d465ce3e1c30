// How long each of the agent's dialogs takes from its creation call until its window is
// visible and painted, and how many GDI and USER objects it holds while open; beside a bare
// pop-up of the same standard controls made with plain Win32 calls. Run it from the
// windows-release build under Wine:
//
//   scripts/wine-run.sh "$PWD/build/windows-release/wineprefix"
//   build/windows-release/bench/timing_dialogs.exe
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "metro_ui/AccountRecords.h"
#include "metro_ui/MetroStyler.h"
#include "metro_ui/win32/AddAccountDialog.h"
#include "metro_ui/win32/ChooseLoginDialog.h"
#include "metro_ui/win32/DialogTestSupport.h"
#include "metro_ui/win32/MasterPasswordDialog.h"

namespace {

using namespace kw::metro_ui;

constexpr int Runs = 30;

double Milliseconds(LONGLONG ATicks) {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER value;
    ::QueryPerformanceFrequency(&value);
    return value.QuadPart;
  }();
  return 1000.0 * static_cast<double>(ATicks) / static_cast<double>(frequency);
}

LONGLONG Now() {
  LARGE_INTEGER value;
  ::QueryPerformanceCounter(&value);
  return value.QuadPart;
}

BOOL CALLBACK NeedsPaint(HWND AWindow, LPARAM AParam) {
  if (::GetUpdateRect(AWindow, nullptr, FALSE)) *reinterpret_cast<bool*>(AParam) = true;
  return TRUE;
}

// Dispatches messages until neither the window nor any of its children has anything left
// to paint.
void PaintCompletely(HWND AWindow) {
  for (;;) {
    bool pending = ::GetUpdateRect(AWindow, nullptr, FALSE) != FALSE;
    ::EnumChildWindows(AWindow, NeedsPaint, reinterpret_cast<LPARAM>(&pending));
    if (!pending) return;
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
}

std::unique_ptr<TMetroAccount> Account(int ACount) {
  auto account = std::make_unique<TMetroAccount>();
  account->SetName(u"Contoso Mail");
  for (int index = 0; index < ACount; ++index) {
    auto login = std::make_unique<TMetroLogin>();
    login->SetID(u"L" + std::u16string(1, static_cast<char16_t>(u'0' + index)));
    login->SetLogin(u"user" + std::u16string(1, static_cast<char16_t>(u'0' + index)) + u"@contoso.com");
    account->AddLogin(std::move(login));
  }
  return account;
}

// A shown dialog's window, and how it ends.
struct TShown {
  HWND Window = nullptr;
  std::function<void()> End;
};

TShown ShowBare() {
  const HWND window = ::CreateWindowExW(WS_EX_TOPMOST, L"Static", L"Bare", WS_POPUP | WS_CAPTION, 300, 200,
                                        382, 300, nullptr, nullptr, nullptr, nullptr);
  const struct {
    const wchar_t* Class;
    DWORD Style;
    int Top;
  } controls[] = {{L"Static", SS_CENTER, 18},         {L"Edit", WS_BORDER, 60},
                  {L"Edit", WS_BORDER, 100},          {L"Edit", WS_BORDER | ES_PASSWORD, 132},
                  {L"Button", BS_DEFPUSHBUTTON, 190}, {L"Button", 0, 220}};
  for (const auto& control : controls) {
    ::CreateWindowExW(0, control.Class, L"text", WS_CHILD | WS_VISIBLE | control.Style, 18, control.Top, 346,
                      25, window, nullptr, nullptr, nullptr);
  }
  ::ShowWindow(window, SW_SHOW);
  ::UpdateWindow(window);
  return {window, [window] { ::DestroyWindow(window); }};
}

TShown ShowChooseLogin() {
  TfrmMetroChooseLogin* dialog = TfrmMetroChooseLogin::Create();
  dialog->SetFormID(u"form");
  dialog->SetAccount(*Account(3));
  dialog->Show({300, 168, 700, 200});
  return {dialog->Handle(), [dialog] { dialog->Free(); }};
}

TShown ShowAddAccount() {
  TfrmMetroAddAccount* dialog = TfrmMetroAddAccount::Create();
  dialog->SetMode(amAddAccount);
  dialog->SetFormName(u"Contoso Mail");
  dialog->SetLogin(u"alice@contoso.com");
  dialog->SetPassword(u"correct horse");
  dialog->Show();
  return {dialog->Handle(), [dialog] { dialog->Free(); }};
}

TShown ShowMasterPassword() {
  TfrmMetroMasterPasswordDialog* dialog = TfrmMetroMasterPasswordDialog::Create();
  dialog->Show();
  return {dialog->Handle(), [dialog] { dialog->Free(); }};
}

void Measure(const char* AName, TShown (*AShow)()) {
  std::vector<double> times;
  test::TGuiObjects closed{}, open{};
  double first = 0;
  for (int run = 0; run <= Runs; ++run) {
    if (run == 1) closed = test::ProcessGuiObjects();
    const LONGLONG start = Now();
    TShown shown = AShow();
    PaintCompletely(shown.Window);
    const double elapsed = Milliseconds(Now() - start);
    if (run == 0) {
      first = elapsed;
    } else {
      times.push_back(elapsed);
    }
    if (run == 1) open = test::ProcessGuiObjects();
    shown.End();
    test::Pump();
  }
  std::sort(times.begin(), times.end());
  std::printf("%-16s first %6.2f ms  median %6.2f ms  max %6.2f ms   GDI %3d  USER %3d per open dialog\n",
              AName, first, times[times.size() / 2], times.back(), static_cast<int>(open.Gdi - closed.Gdi),
              static_cast<int>(open.User - closed.User));
}

}  // namespace

int main() {
  RegisterKWMetroStyler();
  std::printf("creation call until visible and painted, %d runs after the first%s\n", Runs,
              test::GuiResourcesAnswered() ? "" : " (objects counted in the GDI table and the windows)");
  Measure("bare pop-up", ShowBare);
  Measure("choose-login", ShowChooseLogin);
  Measure("add-account", ShowAddAccount);
  Measure("master-password", ShowMasterPassword);
  return 0;
}
