#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "transport/TransportSystem.h"
#include "transport/win32/TransportSections.h"

namespace kw::transport {

// What one dispatch keeps between its steps: the section the message was written into and
// the window it goes to. The window is fixed when the context is made, so that a dispatcher
// whose destination changes (one that looks it up for every dispatch) serves several
// threads at once: each dispatch sends to the window its own context names.
class TtsWinDispatchMessageContext final : public TtsCustomDispatchMessageContext {
 public:
  TtsWinDispatchMessageContext(HWND ADestinationWnd, bool ASameProcess)
      : FDestinationWnd(ADestinationWnd), FSameProcess(ASameProcess) {}

  TtsDispatcherMappedObject* DispatcherMapping() const { return FDispatcherMapping.get(); }
  // Frees the section held before.
  void SetDispatcherMapping(std::unique_ptr<TtsDispatcherMappedObject> AMapping) {
    FDispatcherMapping = std::move(AMapping);
  }
  HWND DestinationWnd() const { return FDestinationWnd; }
  // Whether the destination belongs to this process, as this side found it; the header's
  // flag is the receiver's to change.
  bool SameProcess() const { return FSameProcess; }

 private:
  std::unique_ptr<TtsDispatcherMappedObject> FDispatcherMapping;
  HWND FDestinationWnd;
  bool FSameProcess;
};

// Delivers messages to one transport window, of this process or another, through a new
// section per message and the registered dispatch message. A send waits at most the
// message's SendTimeout in all, however the peer behaves; a failure of the system to give
// a section, an event or a clone fails the dispatch.
class TtsWinDispatcher : public TtsCustomDispatcher {
 public:
  explicit TtsWinDispatcher(HWND ADestinationWnd = nullptr) : FDestinationWnd(ADestinationWnd) {}

  HWND DestinationWnd() const { return FDestinationWnd; }
  void SetDestinationWnd(HWND AValue) {
    FDestinationWnd = AValue;
    FDestinationProcessKnown = false;
  }

 protected:
  std::unique_ptr<TtsCustomDispatchMessageContext> CreateDispatchContext(TtsCustomMessage& AMessage) override;
  bool SendData(TtsCustomMessage& AMessage, TtsCustomDispatchMessageContext& AContext) override;
  bool ProcessSendResult(TtsCustomMessage& AMessage, TtsCustomDispatchMessageContext& AContext) override;
  bool PostData(TtsCustomDispatchMessageContext& AContext) override;

  // The context of a dispatch of AMessage to ADestinationWnd, with the message written into
  // a new section; null when the system gives no section.
  static std::unique_ptr<TtsCustomDispatchMessageContext> CreateDispatchContextTo(TtsCustomMessage& AMessage,
                                                                                  HWND ADestinationWnd,
                                                                                  bool ASameProcess);

 private:
  // Whether the destination belongs to this process, asked of the system once per
  // destination (for a window of another process that is a round trip to the system).
  bool IsSameProcessDestination();

  HWND FDestinationWnd;
  bool FDestinationProcessKnown = false;
  bool FSameProcessDestination = false;
};

// A dispatcher to the transport window a process published in its global process window
// section.
class TtsGlobalProcessWindowDispatcher : public TtsWinDispatcher {
 public:
  // The destination is null, and every dispatch fails, when that process published no
  // window; nothing is created on the way. The own process is found without its section.
  static TtsGlobalProcessWindowDispatcher CreateFromPID(uint32_t AGlobalListenerPID);
  // CreateFromPID of the process that owns ADestinationWnd (none for null).
  explicit TtsGlobalProcessWindowDispatcher(HWND ADestinationWnd);

 private:
  struct TFromPID {
    uint32_t PID;
  };
  explicit TtsGlobalProcessWindowDispatcher(TFromPID AFrom);
};

}  // namespace kw::transport
