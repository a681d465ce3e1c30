#include "transport/win32/WindowMessages.h"

#include "util/TextFormat.h"
#include "util/win32/Win32Error.h"

namespace kw::transport {

namespace {

UINT Register(const wchar_t* AName) {
  return Win32Check(::RegisterWindowMessageW(AName), u"RegisterWindowMessageW");
}

// Where user32 has no privilege filter (before Vista) there is nothing to pass.
void Admit(UINT AMessage) {
  using TChangeWindowMessageFilter = BOOL(WINAPI*)(UINT, DWORD);
  static const auto change = reinterpret_cast<TChangeWindowMessageFilter>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "ChangeWindowMessageFilter")));
  if (change) change(AMessage, MSGFLT_ADD);
}

TtsWindowMessages RegisterWindowMessages() {
  const TtsWindowMessages messages{
      .Dispatch = Register(L"hWinTransportSystem_DispatchMessage_366777907C9C"),
      .DestroyMappingClone = Register(L"hWinTransportSystem_DestroyMappingClone_D56B9F3B4478"),
      .Shutdown = Register(L"hWinTransportSystem_ShutdownMessage_664127F2F5AA"),
      .SendNonBlocking = Register(L"hWinTransportSystem_SendNonBlockingMessage_1C9B4CD76C2D"),
      .DestroyWindowHandle = Register(L"ACM_DestroyWindowHandle_C396AAAA0A9F"),
  };
  for (const UINT message :
       {messages.Dispatch, messages.DestroyMappingClone, messages.Shutdown, messages.SendNonBlocking}) {
    Admit(message);
  }
  return messages;
}

}  // namespace

const TtsWindowMessages& WindowMessages() {
  static const TtsWindowMessages messages = RegisterWindowMessages();
  return messages;
}

std::u16string ResultPreparedEventName(uint32_t ANumber) {
  return Format(u"{CEA68AE7-EF0E-4AD5-9BAF-38DB1A30EF56-%d}", {static_cast<int32_t>(ANumber)});
}

}  // namespace kw::transport
