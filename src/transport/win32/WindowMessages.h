#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace kw::transport {

// The registered messages of the window transport, registered on first use (EOSError when
// the system refuses one). The four transport messages are admitted through the
// user-interface privilege filter where user32 has it, so that processes of another
// integrity level reach the transport window.
struct TtsWindowMessages {
  // wParam: the dispatcher section's number; lParam: its full size, header included.
  UINT Dispatch;
  // wParam: a clone handle of the receiving process that the peer no longer needs.
  UINT DestroyMappingClone;
  // Makes the receiving transport window destroy itself.
  UINT Shutdown;
  // Registered and admitted only.
  UINT SendNonBlocking;
  // The utility request by which a window is destroyed on its own thread; wParam: the window.
  UINT DestroyWindowHandle;
};

const TtsWindowMessages& WindowMessages();

// The name of the result-prepared event of dispatcher section ANumber: the number is
// written as a signed 32-bit decimal, so numbers of 2^31 and above come out negative.
std::u16string ResultPreparedEventName(uint32_t ANumber);

}  // namespace kw::transport
