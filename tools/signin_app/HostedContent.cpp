#include "signin_app/HostedContent.h"

#include <cstring>
#include <string>

#include "signin_app/SignInProtocol.h"

namespace kw::signin {

namespace {

constexpr DWORD ContentDeadlineMs = 10000;

WNDPROC EditProc = nullptr;

// A box's own text into the application's value section: only the box's process may read a
// password box.
LRESULT ReadOwnValue(HWND ABox) {
  DWORD application = 0;
  ::GetWindowThreadProcessId(::GetParent(ABox), &application);
  HANDLE section = ::OpenFileMappingW(FILE_MAP_WRITE, FALSE, ValueSectionName(application).c_str());
  if (!section) return 0;
  void* view = ::MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, ValueSectionSize);
  LRESULT result = 0;
  if (view) {
    constexpr int capacity = static_cast<int>((ValueSectionSize - sizeof(DWORD)) / sizeof(wchar_t));
    auto* text = reinterpret_cast<wchar_t*>(static_cast<char*>(view) + sizeof(DWORD));
    const DWORD length = static_cast<DWORD>(::GetWindowTextW(ABox, text, capacity));
    std::memcpy(view, &length, sizeof(length));
    ::UnmapViewOfFile(view);
    result = 1;
  }
  ::CloseHandle(section);
  return result;
}

LRESULT CALLBACK BoxProc(HWND ABox, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  switch (AMessage) {
    case WM_SIGNIN_FOCUS:
      ::SetFocus(ABox);
      return 0;
    case WM_SIGNIN_READ:
      return ReadOwnValue(ABox);
    default:
      return ::CallWindowProcW(EditProc, ABox, AMessage, AWParam, ALParam);
  }
}

bool AllThere(HWND APanel, const std::vector<THostedBox>& ABoxes) {
  for (const THostedBox& box : ABoxes) {
    if (!::GetDlgItem(APanel, box.Id)) return false;
  }
  return true;
}

}  // namespace

bool StartContentProcess(HWND APanel, const std::vector<THostedBox>& ABoxes) {
  wchar_t path[MAX_PATH] = {};
  if (!::GetModuleFileNameW(nullptr, path, MAX_PATH)) return false;
  std::wstring commandLine =
      L"\"" + std::wstring(path) + L"\" --content-for " + std::to_wstring(reinterpret_cast<UINT_PTR>(APanel));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(path, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
    return false;
  }
  ::CloseHandle(process.hThread);
  // The content process's windows talk to the panel while they are made: the application
  // answers them meanwhile.
  const DWORD deadline = ::GetTickCount() + ContentDeadlineMs;
  bool there = AllThere(APanel, ABoxes);
  while (!there && static_cast<LONG>(deadline - ::GetTickCount()) > 0) {
    if (::MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 50, QS_ALLINPUT) == WAIT_OBJECT_0) break;
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    there = AllThere(APanel, ABoxes);
  }
  ::CloseHandle(process.hProcess);
  return there;
}

int RunContentProcess(HWND APanel, const RECT& APanelRect, const std::vector<THostedBox>& ABoxes) {
  DWORD applicationId = 0;
  if (!::GetWindowThreadProcessId(APanel, &applicationId)) return 2;
  HANDLE application = ::OpenProcess(SYNCHRONIZE, FALSE, applicationId);
  if (!application) return 2;
  for (const THostedBox& box : ABoxes) {
    HWND window = ::CreateWindowExW(
        WS_EX_NOPARENTNOTIFY, L"Edit", L"", box.Style, box.Rect.left - APanelRect.left,
        box.Rect.top - APanelRect.top, box.Rect.right - box.Rect.left, box.Rect.bottom - box.Rect.top, APanel,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(box.Id)), ::GetModuleHandleW(nullptr), nullptr);
    if (!window) {
      ::CloseHandle(application);
      return 2;
    }
    EditProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BoxProc)));
  }
  // Served until the application ends, its panel and these boxes with it.
  for (;;) {
    const DWORD woken = ::MsgWaitForMultipleObjects(1, &application, FALSE, INFINITE, QS_ALLINPUT);
    if (woken != WAIT_OBJECT_0 + 1) break;
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        ::CloseHandle(application);
        return 0;
      }
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  ::CloseHandle(application);
  return 0;
}

LRESULT ForwardToContent(HWND ABox, UINT AMessage) {
  DWORD_PTR result = 0;
  if (!::SendMessageTimeoutW(ABox, AMessage, 0, 0, SMTO_ABORTIFHUNG, ContentDeadlineMs, &result)) return 0;
  return static_cast<LRESULT>(result);
}

}  // namespace kw::signin
