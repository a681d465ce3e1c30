// A sign-in window that looks to the agent like a Store application: its own process, a
// topmost window without maximize or minimize box, a login box, a password box and a sign-in
// button. Wine's controls raise no WinEvents beyond focus, so the window raises what a
// well-behaved application raises itself: value changes of its boxes, the invoke of its
// buttons, and its own destruction.
#include <windows.h>

#include <shellapi.h>

#include <cstring>
#include <cwchar>
#include <string_view>
#include <vector>

#include "signin_app/HostedContent.h"
#include "signin_app/SignInProtocol.h"

namespace {

using namespace kw::signin;

// Content: made in the panel by the content process (hosted-content variant).
enum class TParent { Window, Host, Panel, Content };

struct TControl {
  int Id;
  const wchar_t* Class;
  const wchar_t* Text;
  DWORD Style;
  RECT Rect;  // screen coordinates: the window covers the screen from its origin
  TParent Parent;
};

constexpr DWORD Child = WS_CHILD | WS_VISIBLE;
constexpr DWORD EditStyle = Child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr RECT WindowRect = {0, 0, 1366, 768};
constexpr RECT PanelRect = {383, 200, 983, 560};

// The plain page, control by control, in the order of the tab stops.
std::vector<TControl> PlainPage() {
  return {
      {IdTitle, L"Static", L"Sign in to Contoso Mail", Child, {433, 220, 933, 260}, TParent::Panel},
      {IdLogin - 1, L"Static", L"Email address", Child, {433, 280, 933, 298}, TParent::Panel},
      {IdLogin, L"Edit", L"", EditStyle, {433, 300, 933, 332}, TParent::Panel},
      {IdPassword - 1, L"Static", L"Password", Child, {433, 334, 933, 348}, TParent::Panel},
      {IdPassword, L"Edit", L"", EditStyle | ES_PASSWORD, {433, 350, 933, 382}, TParent::Panel},
      {IdRemember,
       L"Button",
       L"Keep me signed in",
       Child | WS_TABSTOP | BS_AUTOCHECKBOX,
       {433, 420, 700, 452},
       TParent::Panel},
      {IdSubmit,
       L"Button",
       L"Sign in",
       Child | WS_TABSTOP | BS_DEFPUSHBUTTON,
       {783, 420, 933, 452},
       TParent::Panel},
  };
}

TControl* Find(std::vector<TControl>& AControls, int AId) {
  for (TControl& control : AControls) {
    if (control.Id == AId) return &control;
  }
  return nullptr;
}

// Nothing for a variant the application does not know.
bool VariantPage(std::wstring_view AVariant, std::vector<TControl>& APage, bool& AHost) {
  APage = PlainPage();
  AHost = false;
  if (AVariant == L"plain") return true;
  if (AVariant == L"two-passwords") {
    APage.insert(
        APage.end() - 2,
        {{IdConfirm - 1, L"Static", L"Confirm password", Child, {433, 384, 933, 398}, TParent::Panel},
         {IdConfirm, L"Edit", L"", EditStyle | ES_PASSWORD, {433, 400, 933, 416}, TParent::Panel}});
    return true;
  }
  if (AVariant == L"by-position") {
    // A second box well below the password box, out of its neighbourhood; no check box.
    Find(APage, IdLogin - 1)->Text = L"Account";
    Find(APage, IdRemember)->Style &= ~WS_VISIBLE;
    APage.insert(APage.end() - 1,
                 {{IdOther - 1, L"Static", L"Display name", Child, {433, 484, 933, 498}, TParent::Panel},
                  {IdOther, L"Edit", L"", EditStyle, {433, 500, 933, 532}, TParent::Panel}});
    return true;
  }
  if (AVariant == L"by-keyword") {
    // Two boxes far from the password box; only the name tells the login box.
    TControl* label = Find(APage, IdLogin - 1);
    label->Text = L"Username";
    label->Rect = {433, 480, 933, 498};
    Find(APage, IdLogin)->Rect = {433, 500, 933, 532};
    Find(APage, IdRemember)->Style &= ~WS_VISIBLE;
    Find(APage, IdSubmit)->Rect = {783, 250, 933, 282};
    APage.insert(APage.begin() + 1,
                 {{IdOther - 1, L"Static", L"Nickname", Child, {433, 210, 700, 228}, TParent::Panel},
                  {IdOther, L"Edit", L"", EditStyle, {433, 230, 700, 244}, TParent::Panel}});
    Find(APage, IdTitle)->Style &= ~WS_VISIBLE;
    return true;
  }
  if (AVariant == L"disabled-password") {
    Find(APage, IdPassword)->Style |= WS_DISABLED;
    return true;
  }
  if (AVariant == L"child-container") {
    AHost = true;
    return true;
  }
  if (AVariant == L"hosted-content") {
    Find(APage, IdLogin)->Parent = TParent::Content;
    Find(APage, IdPassword)->Parent = TParent::Content;
    return true;
  }
  return false;
}

std::vector<THostedBox> ContentBoxes(const std::vector<TControl>& APage) {
  std::vector<THostedBox> boxes;
  for (const TControl& control : APage) {
    if (control.Parent == TParent::Content) boxes.push_back({control.Id, control.Style, control.Rect});
  }
  return boxes;
}

struct TApplication {
  HWND Window = nullptr;
  HANDLE ValueSection = nullptr;
};
TApplication Application;

void Raise(DWORD AEvent, HWND AWindow, LONG AObject) {
  ::NotifyWinEvent(AEvent, AWindow, AObject, CHILDID_SELF);
}

struct TControlSearch {
  int Id;
  HWND Found;
};

BOOL CALLBACK FindControl(HWND AWindow, LPARAM AParam) {
  auto* search = reinterpret_cast<TControlSearch*>(AParam);
  if (::GetDlgCtrlID(AWindow) != search->Id) return TRUE;
  search->Found = AWindow;
  return FALSE;
}

// The control of that identifier, however deep in its containers.
HWND Control(int AId) {
  TControlSearch search{AId, nullptr};
  ::EnumChildWindows(Application.Window, FindControl, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

LRESULT OnCommand(WPARAM AWParam, LPARAM ALParam) {
  HWND control = reinterpret_cast<HWND>(ALParam);
  switch (HIWORD(AWParam)) {
    case EN_CHANGE:
      Raise(EVENT_OBJECT_VALUECHANGE, control, OBJID_CLIENT);
      break;
    case BN_CLICKED:
      if (LOWORD(AWParam) == IdSubmit) Raise(EVENT_OBJECT_INVOKED, control, OBJID_CLIENT);
      break;
    default:
      break;
  }
  return 0;
}

bool IsOfContentProcess(HWND AControl) {
  DWORD processId = 0;
  ::GetWindowThreadProcessId(AControl, &processId);
  return processId != ::GetCurrentProcessId();
}

LRESULT ReadValue(int AId) {
  HWND control = Control(AId);
  if (!control || !Application.ValueSection) return 0;
  if (IsOfContentProcess(control)) return ForwardToContent(control, WM_SIGNIN_READ);
  void* view = ::MapViewOfFile(Application.ValueSection, FILE_MAP_WRITE, 0, 0, ValueSectionSize);
  if (!view) return 0;
  constexpr int capacity = static_cast<int>((ValueSectionSize - sizeof(DWORD)) / sizeof(wchar_t));
  auto* text = reinterpret_cast<wchar_t*>(static_cast<char*>(view) + sizeof(DWORD));
  const DWORD length = static_cast<DWORD>(::GetWindowTextW(control, text, capacity));
  std::memcpy(view, &length, sizeof(length));
  ::UnmapViewOfFile(view);
  return 1;
}

LRESULT CALLBACK WindowProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  switch (AMessage) {
    case WM_COMMAND:
      return OnCommand(AWParam, ALParam);
    case WM_SIGNIN_FOCUS:
      if (HWND control = Control(static_cast<int>(AWParam))) {
        if (IsOfContentProcess(control)) {
          ForwardToContent(control, WM_SIGNIN_FOCUS);
        } else {
          ::SetFocus(control);
        }
      }
      return 0;
    case WM_SIGNIN_INVOKE:
      if (HWND control = Control(static_cast<int>(AWParam))) {
        ::SendMessageW(::GetParent(control), WM_COMMAND, MAKEWPARAM(AWParam, BN_CLICKED),
                       reinterpret_cast<LPARAM>(control));
      }
      return 0;
    case WM_CTLCOLORSTATIC: {
      // Labels on the window's own background, as a page shows them.
      HDC context = reinterpret_cast<HDC>(AWParam);
      ::SetBkColor(context, ::GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_SIGNIN_READ:
      return ReadValue(static_cast<int>(AWParam));
    case WM_SIGNIN_HANG:
      ::ReplyMessage(1);
      for (;;) ::Sleep(INFINITE);
    case WM_DESTROY:
      if (AWindow == Application.Window) {
        Raise(EVENT_OBJECT_DESTROY, AWindow, OBJID_WINDOW);
        ::PostQuitMessage(0);
      }
      return 0;
    default:
      return ::DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
  }
}

void Register(const wchar_t* AClass) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = AClass;
  ::RegisterClassExW(&windowClass);
}

HWND CreateChild(HWND AParent, const RECT& AParentRect, const wchar_t* AClass, const wchar_t* AText,
                 DWORD AStyle, const RECT& ARect, int AId) {
  return ::CreateWindowExW(0, AClass, AText, AStyle, ARect.left - AParentRect.left,
                           ARect.top - AParentRect.top, ARect.right - ARect.left, ARect.bottom - ARect.top,
                           AParent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(AId)),
                           ::GetModuleHandleW(nullptr), nullptr);
}

bool CreatePage(const std::vector<TControl>& APage, bool AHost) {
  Register(SignInWindowClass);
  Register(SignInPanelClass);
  Application.Window = ::CreateWindowExW(
      WS_EX_TOPMOST, SignInWindowClass, SignInTitle, WS_POPUP | WS_CAPTION | WS_SYSMENU, WindowRect.left,
      WindowRect.top, WindowRect.right - WindowRect.left, WindowRect.bottom - WindowRect.top, nullptr,
      nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!Application.Window) return false;
  // The caption's height moves the client area: children are placed in client coordinates.
  RECT client{};
  ::GetClientRect(Application.Window, &client);
  ::MapWindowPoints(Application.Window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  HWND panelParent = Application.Window;
  RECT panelParentRect = client;
  if (AHost) {
    constexpr RECT hostRect = {200, 150, 1166, 650};
    panelParent =
        CreateChild(Application.Window, client, SignInPanelClass, L"Content", Child, hostRect, IdHost);
    panelParentRect = hostRect;
  }
  HWND panel =
      CreateChild(panelParent, panelParentRect, SignInPanelClass, L"Sign in", Child, PanelRect, IdPanel);
  if (!panel) return false;
  for (const TControl& control : APage) {
    if (control.Parent == TParent::Content) continue;
    if (!CreateChild(panel, PanelRect, control.Class, control.Text, control.Style, control.Rect, control.Id))
      return false;
  }
  const std::vector<THostedBox> hosted = ContentBoxes(APage);
  if (!hosted.empty() && !StartContentProcess(panel, hosted)) return false;
  ::ShowWindow(Application.Window, SW_SHOW);
  ::UpdateWindow(Application.Window);
  return true;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int count = 0;
  LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::wstring_view variant = L"plain";
  const wchar_t* ready = nullptr;
  HWND contentFor = nullptr;
  for (int i = 1; arguments && i + 1 < count; i += 2) {
    const std::wstring_view name = arguments[i];
    if (name == L"--variant") {
      variant = arguments[i + 1];
    } else if (name == L"--ready") {
      ready = arguments[i + 1];
    } else if (name == L"--content-for") {
      contentFor =
          reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::wcstoull(arguments[i + 1], nullptr, 10)));
    }
  }
  if (contentFor) {
    ::LocalFree(arguments);
    std::vector<TControl> hosted;
    bool host = false;
    VariantPage(L"hosted-content", hosted, host);
    return RunContentProcess(contentFor, PanelRect, ContentBoxes(hosted));
  }
  Application.ValueSection =
      ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, ValueSectionSize,
                           ValueSectionName(::GetCurrentProcessId()).c_str());
  std::vector<TControl> page;
  bool host = false;
  if (!VariantPage(variant, page, host) || !CreatePage(page, host)) {
    ::LocalFree(arguments);
    return 2;
  }
  if (ready) {
    if (HANDLE event = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, ready)) {
      ::SetEvent(event);
      ::CloseHandle(event);
    }
  }
  ::LocalFree(arguments);
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!::IsDialogMessageW(Application.Window, &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  return 0;
}
