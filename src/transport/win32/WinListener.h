#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "transport/TransportListener.h"
#include "transport/win32/TransportSections.h"
#include "transport/win32/WinWindow.h"

namespace kw::transport {

// A received message with the receiver's view of the sender's section, kept open while the
// item lives because the result fields are written into its header.
class TtsWinMessageQueueItem final : public TtsCustomMessageQueueItem {
 public:
  TtsWinMessageQueueItem(std::unique_ptr<TtsCustomMessage> AMessage,
                         std::unique_ptr<TtsDispatcherMappedObject> ADispatcherMapping);

  TtsDispatcherMappedObject& DispatcherMapping() const { return *FDispatcherMapping; }
  // A sender in this process whose message was queued has returned already, without a
  // result: there is no one to answer.
  bool SenderGone() const { return FSenderGone; }
  void SetSenderGone() { FSenderGone = true; }

 private:
  std::unique_ptr<TtsDispatcherMappedObject> FDispatcherMapping;
  bool FSenderGone = false;
};

// Receives the window transport's messages: rebuilds each from the sender's section,
// delivers it through the listener machinery and writes the result back. A message that
// is not one (too small, another header, another transport system, no such section, an
// unknown class, a block that does not read) is dropped, and the listener goes on.
class TtsWinCustomListener : public TtsCustomListener {
 public:
  // Returns the results of what is still queued.
  ~TtsWinCustomListener() override;

 protected:
  void MessageQueued(TtsCustomMessageQueueItem& AQueueItem) override;
  // Writes the result section, when the handling changed the message, and signals the
  // sender's event. Called once per received tdmSend message.
  void ReturnResult(TtsCustomMessageQueueItem& AQueueItem) override;
  // The dispatch message: true when its header was accepted and the message delivered.
  // Never raises.
  bool ReceiveDispatchMessage(WPARAM ANumber, LPARAM ASize) noexcept;

  // Signals the result-prepared event of dispatcher section ANumber; a failure is passed over.
  static void SignalResultPrepared(uint32_t ANumber) noexcept;

 private:
  // False when the section is not a message for this listener; raises for a message that
  // cannot be read.
  bool OpenDispatchMapping(uint32_t ANumber, uint32_t ASize, std::unique_ptr<TtsCustomMessage>& AMessage,
                           std::unique_ptr<TtsDispatcherMappedObject>& ASection);
  void PrepareResult(TtsWinMessageQueueItem& AQueueItem);
};

// A listener on a transport window: a given window object, or one of its own, made in the
// calling thread, which then must run a message loop for it.
class TtsWinWindowListener : public TtsWinCustomListener {
 public:
  explicit TtsWinWindowListener(TtsWinWindow* AWinWindow = nullptr);
  // Stops receiving, then returns what is still queued.
  ~TtsWinWindowListener() override;

  HWND Window() { return FWinWindow->Window(); }
  TtsWinWindow& WinWindow() const { return *FWinWindow; }

 private:
  void ehWindowMessage(TMessage& AMessage, bool& AHandled);

  std::unique_ptr<TtsWinWindow> FOwnWinWindow;
  TtsWinWindow* FWinWindow;
};

// The listener on the process's transport window, published in the process's global
// process window section so that other processes find it by the process identifier.
// Made by GlobalProcessWindowListener (WindowTransport.h).
class TtsGlobalProcessWindowListener : public TtsWinWindowListener {
 public:
  TtsGlobalProcessWindowListener();
  // Withdraws the window from the section, then finishes as a window listener.
  ~TtsGlobalProcessWindowListener() override;

 private:
  // A window lost to a shutdown message or destroyed from outside is replaced at once and
  // the new one published: the process stays reachable.
  void ehWindowLost(TtsWinWindow& AWinWindow);

  std::unique_ptr<TtsGlobalProcessWindowMappedObject> FMapping;
};

}  // namespace kw::transport
