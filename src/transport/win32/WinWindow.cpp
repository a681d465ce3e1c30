#include "transport/win32/WinWindow.h"

#include <algorithm>

#include "transport/win32/WindowMessages.h"
#include "util/win32/Win32Error.h"

namespace kw::transport {

namespace {

constexpr wchar_t WindowClassName[] = L"TtsWinWindow";

// How long a release from another thread waits for the window's thread to destroy it.
constexpr UINT ReleaseTimeout = 1000;

}  // namespace

void TtsWinWindow::RegisterWindowClass() {
  static const ATOM atom = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &TtsWinWindow::StaticWndProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = WindowClassName;
    return Win32Check(::RegisterClassExW(&windowClass), u"RegisterClassExW");
  }();
  (void)atom;
}

namespace {

TtsWinWindow* AttachedObject(HWND AWindow) {
  return reinterpret_cast<TtsWinWindow*>(::GetWindowLongPtrW(AWindow, GWLP_USERDATA));
}

}  // namespace

void TtsWinWindowMessageEventList::Add(const TtsWinWindowMessageEvent& AEvent) {
  if (!AEvent || std::find(FEvents.begin(), FEvents.end(), AEvent) != FEvents.end()) return;
  FEvents.push_back(AEvent);
}

void TtsWinWindowMessageEventList::Remove(const TtsWinWindowMessageEvent& AEvent) {
  if (const auto found = std::find(FEvents.begin(), FEvents.end(), AEvent); found != FEvents.end()) {
    FEvents.erase(found);
  }
}

bool TtsWinWindowMessageEventList::Notify(TMessage& AMessage) const {
  // The handlers of the moment, each called only while it is still in the list: a handler
  // may remove others, or itself, and the objects of removed ones may be gone.
  const std::vector<TtsWinWindowMessageEvent> events = FEvents;
  bool anyHandled = false;
  for (auto event = events.rbegin(); event != events.rend(); ++event) {
    if (std::find(FEvents.begin(), FEvents.end(), *event) == FEvents.end()) continue;
    bool handled = false;
    (*event)(AMessage, handled);
    anyHandled = anyHandled || handled;
  }
  return anyHandled;
}

TtsWinWindow::~TtsWinWindow() { ReleaseWindow(); }

HWND TtsWinWindow::Window() {
  TLockGuard guard(*this);
  if (HWND window = ExistingWindow()) return window;
  RegisterWindowClass();
  // The messages are registered (and admitted) before any peer can learn of the window.
  (void)WindowMessages();
  const HWND window = Win32Check(::CreateWindowExW(0, WindowClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                                   nullptr, ::GetModuleHandleW(nullptr), this),
                                 u"CreateWindowExW");
  FWindow.store(window, std::memory_order_release);
  return window;
}

void TtsWinWindow::SubscribeToOnMessageEvent(const TtsWinWindowMessageEvent& AEvent) {
  TLockGuard guard(*this);
  Window();
  FEventList.Add(AEvent);
}

void TtsWinWindow::UnsubscribeFromOnMessageEvent(const TtsWinWindowMessageEvent& AEvent) {
  TLockGuard guard(*this);
  FEventList.Remove(AEvent);
}

void TtsWinWindow::SetOnWindowLost(TMethodEvent<TtsWinWindow&> AEvent) {
  TLockGuard guard(*this);
  FOnWindowLost = AEvent;
}

void TtsWinWindow::ReleaseWindow() {
  HWND window = nullptr;
  {
    // Waits for a message being handled on the window's thread.
    TLockGuard guard(*this);
    window = FWindow.exchange(nullptr, std::memory_order_acq_rel);
    if (!window) return;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  }
  if (::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId()) {
    ::DestroyWindow(window);
    return;
  }
  DWORD_PTR reply = 0;
  ::SendMessageTimeoutW(window, WindowMessages().DestroyWindowHandle, reinterpret_cast<WPARAM>(window), 0,
                        SMTO_ABORTIFHUNG, ReleaseTimeout, &reply);
}

void TtsWinWindow::WindowLost() {
  TMethodEvent<TtsWinWindow&> onLost;
  {
    TLockGuard guard(*this);
    onLost = FOnWindowLost;
  }
  if (onLost) onLost(*this);
}

LRESULT TtsWinWindow::WndProc(HWND AWindow, TMessage& AMessage) {
  const TtsWindowMessages& messages = WindowMessages();
  if (AMessage.Msg == messages.DestroyWindowHandle) {
    // The object's own release detaches the window before it asks: a request that reaches
    // an attached window comes from elsewhere and destroys nothing.
    return 0;
  }
  if (AMessage.Msg == messages.Shutdown) {
    ReleaseWindow();
    WindowLost();
    return 0;
  }
  if (AMessage.Msg == WM_NCDESTROY && AWindow) {
    TLockGuard guard(*this);
    HWND expected = AWindow;
    if (FWindow.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel)) {
      ::SetWindowLongPtrW(AWindow, GWLP_USERDATA, 0);
      WindowLost();
    }
    return ::DefWindowProcW(AWindow, AMessage.Msg, AMessage.WParam, AMessage.LParam);
  }
  {
    TLockGuard guard(*this);
    // Released by another thread while this message waited for the lock.
    if (AWindow && AttachedObject(AWindow) != this)
      return ::DefWindowProcW(AWindow, AMessage.Msg, AMessage.WParam, AMessage.LParam);
    if (FEventList.Notify(AMessage)) return AMessage.Result;
  }
  return AWindow ? ::DefWindowProcW(AWindow, AMessage.Msg, AMessage.WParam, AMessage.LParam) : 0;
}

LRESULT CALLBACK TtsWinWindow::StaticWndProc(HWND AWindow, UINT AMessage, WPARAM AWParam,
                                             LPARAM ALParam) noexcept {
  try {
    if (AMessage == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(ALParam);
      ::SetWindowLongPtrW(AWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    if (TtsWinWindow* object = AttachedObject(AWindow)) {
      TMessage message{.Msg = AMessage, .WParam = AWParam, .LParam = ALParam};
      return object->WndProc(AWindow, message);
    }
    // A released window: only its own destruction is still asked of it.
    if (AMessage == WindowMessages().DestroyWindowHandle && reinterpret_cast<HWND>(AWParam) == AWindow) {
      ::DestroyWindow(AWindow);
      return 0;
    }
  } catch (...) {
  }
  return ::DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
}

}  // namespace kw::transport
