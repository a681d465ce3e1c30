#pragma once

#include <windows.h>

#include <cstdint>

#include "util/ByteOrder.h"
#include "util/win32/HandleValue.h"

// The records at the start of the transport's sections. Both processes read and write them
// in place, so every field is reached at its offset, byte by byte and little-endian, never
// through a struct with compiler layout; handles occupy 4 bytes (see HandleValue.h).
namespace kw::transport {

// 41 bytes at offset 0 of a dispatcher section; the message payload follows.
class TtsWinDispatcherMessageHeader {
 public:
  static constexpr uint32_t Size = 41;
  static constexpr int64_t SignatureValue = 0x0000B72CDA640EA1;
  static constexpr uint16_t VersionValue = 1;

  // AMemory holds at least Size bytes.
  explicit TtsWinDispatcherMessageHeader(void* AMemory) noexcept : FAt(static_cast<uint8_t*>(AMemory)) {}

  int64_t Signature() const noexcept { return Get<int64_t>(oSignature); }
  void SetSignature(int64_t AValue) noexcept { Set(oSignature, AValue); }
  uint16_t Version() const noexcept { return Get<uint16_t>(oVersion); }
  void SetVersion(uint16_t AValue) noexcept { Set(oVersion, AValue); }
  uint32_t TransportSystemID() const noexcept { return Get<uint32_t>(oTransportSystemID); }
  void SetTransportSystemID(uint32_t AValue) noexcept { Set(oTransportSystemID, AValue); }
  bool IsSameProcessDispatch() const noexcept { return Get<uint8_t>(oIsSameProcessDispatch) != 0; }
  void SetIsSameProcessDispatch(bool AValue) noexcept { SetBoolean(oIsSameProcessDispatch, AValue); }
  bool SendMessageDispatched() const noexcept { return Get<uint8_t>(oSendMessageDispatched) != 0; }
  void SetSendMessageDispatched(bool AValue) noexcept { SetBoolean(oSendMessageDispatched, AValue); }
  HANDLE PostMappingHandle() const noexcept { return HandleFromUInt32(Get<uint32_t>(oPostMappingHandle)); }
  void SetPostMappingHandle(HANDLE AValue) noexcept { Set(oPostMappingHandle, HandleToUInt32(AValue)); }
  HWND PostMappingDestroyWnd() const noexcept {
    return WindowFromUInt32(Get<uint32_t>(oPostMappingDestroyWnd));
  }
  void SetPostMappingDestroyWnd(HWND AValue) noexcept { Set(oPostMappingDestroyWnd, HandleToUInt32(AValue)); }
  bool WaitForResultPreparedEvent() const noexcept { return Get<uint8_t>(oWaitForResultPreparedEvent) != 0; }
  void SetWaitForResultPreparedEvent(bool AValue) noexcept {
    SetBoolean(oWaitForResultPreparedEvent, AValue);
  }
  uint32_t ResultMappingNameID() const noexcept { return Get<uint32_t>(oResultMappingNameID); }
  void SetResultMappingNameID(uint32_t AValue) noexcept { Set(oResultMappingNameID, AValue); }
  // The full size of the result section, header included; 0 when there is no result.
  uint32_t ResultMappingSize() const noexcept { return Get<uint32_t>(oResultMappingSize); }
  void SetResultMappingSize(uint32_t AValue) noexcept { Set(oResultMappingSize, AValue); }
  HANDLE ResultMappingHandle() const noexcept {
    return HandleFromUInt32(Get<uint32_t>(oResultMappingHandle));
  }
  void SetResultMappingHandle(HANDLE AValue) noexcept { Set(oResultMappingHandle, HandleToUInt32(AValue)); }
  HWND ResultMappingDestroyWnd() const noexcept {
    return WindowFromUInt32(Get<uint32_t>(oResultMappingDestroyWnd));
  }
  void SetResultMappingDestroyWnd(HWND AValue) noexcept {
    Set(oResultMappingDestroyWnd, HandleToUInt32(AValue));
  }

 private:
  enum : uint32_t {
    oSignature = 0,
    oVersion = 8,
    oTransportSystemID = 10,
    oIsSameProcessDispatch = 14,
    oSendMessageDispatched = 15,
    oPostMappingHandle = 16,
    oPostMappingDestroyWnd = 20,
    oWaitForResultPreparedEvent = 24,
    oResultMappingNameID = 25,
    oResultMappingSize = 29,
    oResultMappingHandle = 33,
    oResultMappingDestroyWnd = 37,
  };
  static_assert(oResultMappingDestroyWnd + 4 == Size);

  template <typename T>
  T Get(uint32_t AOffset) const noexcept {
    return LoadLittleEndian<T>(FAt + AOffset);
  }
  template <typename T>
  void Set(uint32_t AOffset, T AValue) noexcept {
    StoreLittleEndian(FAt + AOffset, AValue);
  }
  void SetBoolean(uint32_t AOffset, bool AValue) noexcept { Set<uint8_t>(AOffset, AValue ? 1 : 0); }

  uint8_t* FAt;
};

// 10 bytes at offset 0 of a result section; a property block follows.
class TtsWinResultMessageHeader {
 public:
  static constexpr uint32_t Size = 10;
  static constexpr int64_t SignatureValue = 0x0000406F533549C4;
  static constexpr uint16_t VersionValue = 1;

  explicit TtsWinResultMessageHeader(void* AMemory) noexcept : FAt(static_cast<uint8_t*>(AMemory)) {}

  int64_t Signature() const noexcept { return LoadLittleEndian<int64_t>(FAt + 0); }
  void SetSignature(int64_t AValue) noexcept { StoreLittleEndian(FAt + 0, AValue); }
  uint16_t Version() const noexcept { return LoadLittleEndian<uint16_t>(FAt + 8); }
  void SetVersion(uint16_t AValue) noexcept { StoreLittleEndian(FAt + 8, AValue); }

 private:
  uint8_t* FAt;
};

// The whole 4-byte global process window section.
class TtsGlobalProcessWindowInfo {
 public:
  static constexpr uint32_t Size = 4;

  explicit TtsGlobalProcessWindowInfo(void* AMemory) noexcept : FAt(static_cast<uint8_t*>(AMemory)) {}

  // The window on which the process receives transport messages; null when none.
  HWND ListenerWnd() const noexcept { return WindowFromUInt32(LoadLittleEndian<uint32_t>(FAt)); }
  void SetListenerWnd(HWND AValue) noexcept { StoreLittleEndian(FAt, HandleToUInt32(AValue)); }

 private:
  uint8_t* FAt;
};

}  // namespace kw::transport
