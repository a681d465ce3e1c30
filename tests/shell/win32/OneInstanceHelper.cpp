// Plays an instance of a program that uses the single-instance guard; see
// OneInstanceHelperProtocol.h for its command line and exit codes.
#include <windows.h>

#include <string>
#include <vector>

#include "OneInstanceHelperProtocol.h"
#include "shell/win32/OneInstance.h"
#include "util/win32/UniqueHandle.h"

namespace {

using namespace kw;
using namespace kw::shell;
using namespace kw::shell::test::one_instance_helper;

struct TOptions {
  std::string Command;
  std::u16string Suffix;
  bool OnActivate = false;
  bool OnHalt = false;
  bool AppWindow = false;
  std::u16string StartEvent;
};

std::u16string Widen(const std::string& AText) { return std::u16string(AText.begin(), AText.end()); }

bool Parse(int argc, char** argv, TOptions& AOptions) {
  if (argc < 3) return false;
  AOptions.Command = argv[1];
  AOptions.Suffix = Widen(argv[2]);
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--onactivate") {
      AOptions.OnActivate = true;
    } else if (option == "--onhalt") {
      AOptions.OnHalt = true;
    } else if (option == "--appwindow") {
      AOptions.AppWindow = true;
    } else if (option == "--start-event" && i + 1 < argc) {
      AOptions.StartEvent = Widen(argv[++i]);
    } else {
      return false;
    }
  }
  return AOptions.Command == "run" || AOptions.Command == "halt";
}

unique_hwnd CreateMinimisedAppWindow() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ::DefWindowProcW;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kAppWindowClass;
  ::RegisterClassW(&windowClass);
  unique_hwnd window(::CreateWindowExW(0, kAppWindowClass, L"Application", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                       100, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr));
  if (window) ::ShowWindow(window.Get(), SW_SHOWMINIMIZED);
  return window;
}

bool WaitForStartEvent(const std::u16string& AName) {
  return unique_event::Open(AName, SYNCHRONIZE).Wait(kHelperDeadlineMs);
}

// What the guard's events did, for the exit code.
struct THandlers {
  uint32_t Activations = 0;
  bool Halted = false;

  void ehActivate(ThOneInstance&) { ++Activations; }
  void ehHalt(ThOneInstance&) {
    Halted = true;
    ::PostQuitMessage(0);
  }
};

uint32_t Run(const TOptions& AOptions) {
  unique_hwnd appWindow;
  if (AOptions.AppWindow) appWindow = CreateMinimisedAppWindow();
  if (!AOptions.StartEvent.empty() && !WaitForStartEvent(AOptions.StartEvent)) return kFailed;

  ThOneInstance guard(AOptions.Suffix);
  THandlers handlers;
  if (AOptions.OnActivate)
    guard.SetOnActivate(ThOneInstance::TNotifyEvent::Bind<&THandlers::ehActivate>(&handlers));
  if (AOptions.OnHalt) guard.SetOnHalt(ThOneInstance::TNotifyEvent::Bind<&THandlers::ehHalt>(&handlers));
  guard.SetApplicationWindow(appWindow.Get());

  bool activated = false;
  if (guard.Execute(activated)) return activated ? kSecondActivated : kSecondNotActivated;

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return kFirstEnded + 10 * handlers.Activations + (handlers.Halted ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  if (!Parse(argc, argv, options)) return kUsage;
  try {
    if (options.Command == "halt") {
      ThOneInstance(options.Suffix).Halt();
      return 0;
    }
    return static_cast<int>(Run(options));
  } catch (...) {
    return kFailed;
  }
}
