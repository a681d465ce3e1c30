#include "AgentDialogs.h"

#include "metro_ui/win32/ChooseLoginDialog.h"
#include "metro_ui/win32/LoginItemFrame.h"

namespace kw::e2e {

namespace {

// How long the agent may take to answer one message about its controls.
constexpr UINT AnswerBoundMs = 2000;

struct TSearch {
  DWORD ProcessId;
  const wchar_t* ClassName;
  HWND Found = nullptr;
  int Visible = 0;
};

BOOL CALLBACK Visit(HWND AWindow, LPARAM AParam) {
  auto* search = reinterpret_cast<TSearch*>(AParam);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(AWindow, &owner);
  if (owner != search->ProcessId || !::IsWindowVisible(AWindow)) return TRUE;
  ++search->Visible;
  if (!search->ClassName) return TRUE;
  wchar_t name[64] = {};
  ::GetClassNameW(AWindow, name, static_cast<int>(std::size(name)));
  if (std::wstring_view(name) != search->ClassName) return TRUE;
  search->Found = AWindow;
  return FALSE;
}

TSearch Search(uint32_t AProcessId, const wchar_t* AClassName) {
  TSearch search{AProcessId, AClassName};
  ::EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
  return search;
}

}  // namespace

HWND TAgentDialogs::Shown(const wchar_t* AClassName) const { return Search(FAgentPid, AClassName).Found; }

HWND TAgentDialogs::WaitShown(const wchar_t* AClassName, uint32_t ATimeoutMs) const {
  HWND found = nullptr;
  kw::test::PumpMessagesUntil([&] { return (found = Shown(AClassName)) != nullptr; }, ATimeoutMs);
  return found;
}

bool TAgentDialogs::WaitGone(const wchar_t* AClassName, uint32_t ATimeoutMs) const {
  return kw::test::PumpMessagesUntil([&] { return Shown(AClassName) == nullptr; }, ATimeoutMs);
}

int TAgentDialogs::VisibleWindows() const { return Search(FAgentPid, nullptr).Visible; }

bool TAgentDialogs::Type(HWND ADialog, int AId, std::u16string_view AText) const {
  const std::u16string text(AText);
  DWORD_PTR result = 0;
  return ::SendMessageTimeoutW(::GetDlgItem(ADialog, AId), WM_SETTEXT, 0,
                               reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, AnswerBoundMs,
                               &result) != 0 &&
         result == TRUE;
}

bool TAgentDialogs::Press(HWND ADialog, int AId) const {
  const HWND button = ::GetDlgItem(ADialog, AId);
  return button && ::PostMessageW(button, BM_CLICK, 0, 0);
}

std::u16string TAgentDialogs::Text(HWND ADialog, int AId) const {
  wchar_t text[512] = {};
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(::GetDlgItem(ADialog, AId), WM_GETTEXT, std::size(text),
                             reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, AnswerBoundMs, &length)) {
    return {};
  }
  return std::u16string(reinterpret_cast<const char16_t*>(text),
                        std::min<size_t>(length, std::size(text) - 1));
}

bool TAgentDialogs::WaitText(HWND ADialog, int AId, std::u16string_view AText, uint32_t ATimeoutMs) const {
  return kw::test::PumpMessagesUntil([&] { return Text(ADialog, AId) == AText; }, ATimeoutMs);
}

std::vector<std::u16string> TAgentDialogs::Logins(HWND AChooseLogin) const {
  using metro_ui::TframeLoginItem;
  const HWND list = ::GetDlgItem(AChooseLogin, metro_ui::TfrmMetroChooseLogin::IdLogins);
  std::vector<std::u16string> logins;
  // The rows are numbered from 1 in their order.
  for (int id = 1; HWND row = ::GetDlgItem(list, id); ++id)
    logins.push_back(Text(row, TframeLoginItem::IdLoginName));
  return logins;
}

bool TAgentDialogs::PressLaunch(HWND AChooseLogin, int AIndex) const {
  const HWND list = ::GetDlgItem(AChooseLogin, metro_ui::TfrmMetroChooseLogin::IdLogins);
  return Press(::GetDlgItem(list, AIndex + 1), metro_ui::TframeLoginItem::IdLaunch);
}

TAnotherApplication::TAnotherApplication() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = ::DefWindowProcW;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  windowClass.lpszClassName = ClassName;
  ::RegisterClassExW(&windowClass);
  FWindow = ::CreateWindowExW(0, ClassName, L"Another application", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60,
                              400, 240, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  // The agent saw no focus event for the window alone under Wine; for a box in it, it does.
  FBox = ::CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 20, 300, 24, FWindow,
                           nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

TAnotherApplication::~TAnotherApplication() { ::DestroyWindow(FWindow); }

void TAnotherApplication::Activate() const {
  ::SetForegroundWindow(FWindow);
  ::SetFocus(FBox);
}

void ClickInto(metro::test::TSignInAppProcess& AApp, int AId) {
  ::SetForegroundWindow(AApp.Window());
  AApp.Focus(AId);
}

}  // namespace kw::e2e
