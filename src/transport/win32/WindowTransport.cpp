#include "transport/win32/WindowTransport.h"

#include "transport/win32/WinListener.h"
#include "util/LockableObjects.h"

namespace kw::transport {

namespace {

// Members go in reverse order at program end: the listener first, the window object last.
struct TWindowTransport {
  TtsWinWindow Window;
  TtsMappingCloneManager Clones{&Window};
  std::unique_ptr<TtsGlobalProcessWindowListener> Listener;
  // Read without the singleton lock by PublishedProcessWindow.
  std::atomic<bool> HasListener{false};
};

TWindowTransport& State() {
  static TWindowTransport state;
  return state;
}

std::unique_ptr<TtsGlobalProcessWindowListener> MakePlainListener() {
  return std::make_unique<TtsGlobalProcessWindowListener>();
}

}  // namespace

TtsWinWindow& ProcessWinWindow() { return State().Window; }

TtsMappingCloneManager& MappingCloneManager() { return State().Clones; }

TtsGlobalProcessWindowListener& GlobalProcessWindowListener() {
  return GlobalProcessWindowListener(&MakePlainListener);
}

TtsGlobalProcessWindowListener& GlobalProcessWindowListener(
    const TGlobalProcessWindowListenerFactory& AFactory) {
  TWindowTransport& state = State();
  TLockableObject::TLockGuard guard(SingletonLock());
  if (!state.Listener) {
    state.Listener = AFactory();
    state.HasListener = true;
  }
  return *state.Listener;
}

HWND PublishedProcessWindow() {
  TWindowTransport& state = State();
  return state.HasListener ? state.Window.ExistingWindow() : nullptr;
}

void FreeGlobalProcessWindowListener() {
  TWindowTransport& state = State();
  std::unique_ptr<TtsGlobalProcessWindowListener> listener;
  {
    TLockableObject::TLockGuard guard(SingletonLock());
    state.HasListener = false;
    listener = std::move(state.Listener);
  }
}

}  // namespace kw::transport
