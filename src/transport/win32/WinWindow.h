#pragma once

#include <windows.h>

#include <atomic>
#include <vector>

#include "util/LockableObjects.h"
#include "util/MethodEvent.h"

namespace kw::transport {

// One window message as the handlers of a transport window see it.
struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

// Handled comes preset to false; a handler that takes the message sets it.
using TtsWinWindowMessageEvent = TMethodEvent<TMessage&, bool&>;

class TtsWinWindowMessageEventList {
 public:
  // Ignores an empty handler and one already present.
  void Add(const TtsWinWindowMessageEvent& AEvent);
  void Remove(const TtsWinWindowMessageEvent& AEvent);
  // Calls every handler, the last added first, also after one has taken the message; true
  // when any did. A handler added during the pass waits for the next message; one removed
  // during it is not called after its removal.
  bool Notify(TMessage& AMessage) const;
  int Count() const { return static_cast<int>(FEvents.size()); }

 private:
  std::vector<TtsWinWindowMessageEvent> FEvents;
};

// A hidden window on which the transport receives, made lazily in the thread that first
// needs it, which must run a message loop for it. Messages reach the subscribed handlers
// under the object's lock, so a handler is never called once its unsubscription returned.
// The window is a top-level pop-up, never shown: peers find it by its published handle,
// and a message-only window would drop the broadcasts a top-level window gets.
class TtsWinWindow : public TInvisibleLockableObject {
 public:
  TtsWinWindow() = default;
  // Releases the window.
  ~TtsWinWindow() override;

  // The window, made in the calling thread when there is none.
  HWND Window();
  // The window as it is now; null when there is none. Never makes one and takes no lock,
  // so any thread may ask while another holds a listener's lock.
  HWND ExistingWindow() const { return FWindow.load(std::memory_order_acquire); }

  // Makes sure the window exists, then adds the handler.
  void SubscribeToOnMessageEvent(const TtsWinWindowMessageEvent& AEvent);
  void UnsubscribeFromOnMessageEvent(const TtsWinWindowMessageEvent& AEvent);

  // Called on the window's thread when the window went without the object releasing it:
  // on the shutdown message, or destroyed from outside (WM_CLOSE). The object has no
  // window then; the next Window() makes a new one.
  void SetOnWindowLost(TMethodEvent<TtsWinWindow&> AEvent);

  // What the window procedure does with a message for this object; tests call it without
  // a window (AWindow null).
  LRESULT WndProc(HWND AWindow, TMessage& AMessage);

 private:
  // Detaches the window from the object, then destroys it: directly on its own thread,
  // otherwise through the utility request, waiting at most 1000 ms. Whatever still reaches
  // the window, also when the request timed out, finds no object.
  void ReleaseWindow();
  void WindowLost();

  static void RegisterWindowClass();
  // The object travels in lpParam of CreateWindowExW and is kept in the window's user data
  // from WM_NCCREATE until the window is released.
  static LRESULT CALLBACK StaticWndProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) noexcept;

  std::atomic<HWND> FWindow{nullptr};
  TtsWinWindowMessageEventList FEventList;
  TMethodEvent<TtsWinWindow&> FOnWindowLost;
};

}  // namespace kw::transport
