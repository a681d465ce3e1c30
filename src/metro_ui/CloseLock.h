#pragma once

// The rule that keeps a dialog alive while a request of its own waits for the main
// process's reply: the main thread goes on dispatching messages during the wait, so the
// user's close (Cancel, the close box, the system's close command) and its owner's free can
// both arrive then. Neither may destroy the dialog under the running request: each is
// remembered and carried out once the reply is in.
namespace kw::metro_ui {

class TCloseLock {
 public:
  // A request begins; false, and nothing changes, when one is waiting already: a dialog
  // sends one request at a time.
  bool Lock() {
    if (FLocked) return false;
    FLocked = true;
    return true;
  }
  // The reply is in.
  void Unlock() { FLocked = false; }
  bool Locked() const { return FLocked; }

  // The user asks to close: true when the close may go ahead now; false while a request
  // waits, and the close is remembered.
  bool TryClose() {
    if (FLocked) FClosePending = true;
    return !FLocked;
  }
  // Once the reply is in: whether the user asked to close meanwhile; asks only once.
  bool TakePendingClose() {
    const bool pending = FClosePending && !FLocked;
    if (pending) FClosePending = false;
    return pending;
  }

 private:
  bool FLocked = false;
  bool FClosePending = false;
};

}  // namespace kw::metro_ui
