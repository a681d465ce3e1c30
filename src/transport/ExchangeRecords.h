#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "transport/RecordView.h"
#include "util/Types.h"

// The fixed records the product's processes share in named sections: the caption-button
// record, in which the main process publishes its main window and the agent its process
// identifier; the autofill record with browser-integration state; and the Internet Explorer
// toolbar record. Each is an accessor over the record's bytes (see TRecordView): fields at
// their offsets, handles as their 32-bit values, Booleans true when not zero. A record over
// fewer bytes than its Size reads the missing fields as zero and does not write them.
namespace kw::transport {

// The two virtual-keyboard switches, 4-byte Booleans.
class TkwVirtualKeyboardSettings {
 public:
  static constexpr size_t Size = 8;
  explicit TkwVirtualKeyboardSettings(TRecordView AView) : FView(AView) {}

  bool UseHotKey() const { return FView.GetBoolean<uint32_t>(0); }
  void SetUseHotKey(bool AValue) const { FView.SetBoolean<uint32_t>(0, AValue); }
  bool UseAntiSpy() const { return FView.GetBoolean<uint32_t>(4); }
  void SetUseAntiSpy(bool AValue) const { FView.SetBoolean<uint32_t>(4, AValue); }

 private:
  TRecordView FView;
};

class TInterprocessNotificationBalloonInfo {
 public:
  static constexpr size_t Size = 8;
  explicit TInterprocessNotificationBalloonInfo(TRecordView AView) : FView(AView) {}

  uint32_t BalloonDialogWnd() const { return FView.Get<uint32_t>(0); }
  void SetBalloonDialogWnd(uint32_t AValue) const { FView.Set(0, AValue); }
  uint32_t BalloonWnd() const { return FView.Get<uint32_t>(4); }
  void SetBalloonWnd(uint32_t AValue) const { FView.Set(4, AValue); }

 private:
  TRecordView FView;
};

// Packed, at offset 21 of the caption-button record.
class TCaptionButtonSettings {
 public:
  static constexpr size_t Size = 546;
  static constexpr size_t PortableUserDataPathSize = 522;
  explicit TCaptionButtonSettings(TRecordView AView) : FView(AView) {}

  int32_t CaptionButtonShift() const { return FView.Get<int32_t>(0); }
  void SetCaptionButtonShift(int32_t AValue) const { FView.Set(0, AValue); }
  TkwVirtualKeyboardSettings VirtualKeyboardSettings() const {
    return TkwVirtualKeyboardSettings(FView.Part(4, TkwVirtualKeyboardSettings::Size));
  }
  std::span<uint8_t> PortableUserDataPath() const { return FView.Bytes(12, PortableUserDataPathSize); }
  TInterprocessNotificationBalloonInfo InterprocessBalloonInfo() const {
    return TInterprocessNotificationBalloonInfo(FView.Part(534, TInterprocessNotificationBalloonInfo::Size));
  }
  bool ClipboardEncryption() const { return FView.GetBoolean<uint8_t>(542); }
  void SetClipboardEncryption(bool AValue) const { FView.SetBoolean<uint8_t>(542, AValue); }
  // Three bytes the main process writes and this program never reads.
  std::span<uint8_t> Reserved() const { return FView.Bytes(543, 3); }

 private:
  TRecordView FView;
};

// Packed, 567 bytes: the caption-button record.
class TCaptionButtonInfo {
 public:
  static constexpr size_t Size = 567;
  explicit TCaptionButtonInfo(TRecordView AView) : FView(AView) {}

  // The main process's window, written by it while any process reads: one 4-byte load.
  uint32_t hMainWindow() const { return FView.GetShared32(0); }
  void SethMainWindow(uint32_t AValue) const { FView.SetShared32(0, AValue); }
  // The main process's identifier, written beside its window: one 4-byte load too.
  uint32_t dwPID() const { return FView.GetShared32(4); }
  void SetdwPID(uint32_t AValue) const { FView.SetShared32(4, AValue); }
  uint32_t hCallWndProcRetHook() const { return FView.Get<uint32_t>(8); }
  void SethCallWndProcRetHook(uint32_t AValue) const { FView.Set(8, AValue); }
  uint32_t LanguageLocale() const { return FView.Get<uint32_t>(12); }
  void SetLanguageLocale(uint32_t AValue) const { FView.Set(12, AValue); }
  bool IsLocked() const { return FView.GetBoolean<uint8_t>(16); }
  void SetIsLocked(bool AValue) const { FView.SetBoolean<uint8_t>(16, AValue); }
  // The agent's process identifier, at an odd offset, written by the agent while the main
  // process reads: one unaligned 4-byte store.
  uint32_t dwTileAgentPID() const { return FView.GetShared32(17); }
  void SetdwTileAgentPID(uint32_t AValue) const { FView.SetShared32(17, AValue); }
  TCaptionButtonSettings Settings() const {
    return TCaptionButtonSettings(FView.Part(21, TCaptionButtonSettings::Size));
  }

 private:
  TRecordView FView;
};

// 22 bytes; its Booleans are 2 bytes wide.
class TkwVirtualKeyboardState {
 public:
  static constexpr size_t Size = 22;
  explicit TkwVirtualKeyboardState(TRecordView AView) : FView(AView) {}

  bool IsShowing() const { return FView.GetBoolean<uint16_t>(0); }
  void SetIsShowing(bool AValue) const { FView.SetBoolean<uint16_t>(0, AValue); }
  bool IsShowed() const { return FView.GetBoolean<uint16_t>(2); }
  void SetIsShowed(bool AValue) const { FView.SetBoolean<uint16_t>(2, AValue); }
  TRect LastControlRect() const {
    return {FView.Get<int32_t>(4), FView.Get<int32_t>(8), FView.Get<int32_t>(12), FView.Get<int32_t>(16)};
  }
  void SetLastControlRect(const TRect& AValue) const {
    FView.Set(4, AValue.Left);
    FView.Set(8, AValue.Top);
    FView.Set(12, AValue.Right);
    FView.Set(16, AValue.Bottom);
  }
  bool IsAttached() const { return FView.GetBoolean<uint16_t>(20); }
  void SetIsAttached(bool AValue) const { FView.SetBoolean<uint16_t>(20, AValue); }

 private:
  TRecordView FView;
};

// 12840 bytes: the Gecko browsers' state and the process identifiers of the global
// listeners of five browsers.
class TkwGeckoInfo {
 public:
  static constexpr size_t Size = 12840;
  static constexpr size_t ActiveTabUrlSize = 12292;
  static constexpr size_t CaptionButtonDllFileNameSize = 524;
  explicit TkwGeckoInfo(TRecordView AView) : FView(AView) {}

  std::span<uint8_t> ActiveTabUrl() const { return FView.Bytes(0, ActiveTabUrlSize); }
  uint32_t ActiveTabUrlPID() const { return FView.Get<uint32_t>(12292); }
  void SetActiveTabUrlPID(uint32_t AValue) const { FView.Set(12292, AValue); }
  std::span<uint8_t> CaptionButtonDllFileName() const {
    return FView.Bytes(12296, CaptionButtonDllFileNameSize);
  }
  uint32_t GoogleChromeGlobalListenerPID() const { return FView.Get<uint32_t>(12820); }
  void SetGoogleChromeGlobalListenerPID(uint32_t AValue) const { FView.Set(12820, AValue); }
  uint32_t OperaGlobalListenerPID() const { return FView.Get<uint32_t>(12824); }
  void SetOperaGlobalListenerPID(uint32_t AValue) const { FView.Set(12824, AValue); }
  uint32_t YandexBrowserGlobalListenerPID() const { return FView.Get<uint32_t>(12828); }
  void SetYandexBrowserGlobalListenerPID(uint32_t AValue) const { FView.Set(12828, AValue); }
  uint32_t ComodoDragonGlobalListenerPID() const { return FView.Get<uint32_t>(12832); }
  void SetComodoDragonGlobalListenerPID(uint32_t AValue) const { FView.Set(12832, AValue); }
  uint32_t OperaChromiumGlobalListenerPID() const { return FView.Get<uint32_t>(12836); }
  void SetOperaChromiumGlobalListenerPID(uint32_t AValue) const { FView.Set(12836, AValue); }

 private:
  TRecordView FView;
};

// 12290 bytes: Internet Explorer's active tab.
class TkwIEInfo {
 public:
  static constexpr size_t Size = 12290;
  explicit TkwIEInfo(TRecordView AView) : FView(AView) {}

  std::span<uint8_t> ActiveTabUrl() const { return FView.Bytes(0, Size); }

 private:
  TRecordView FView;
};

// 25160 bytes with natural alignment, so with two bytes of padding after the virtual
// keyboard's state and two at the end: the autofill record.
class TkwAutofillInfo {
 public:
  static constexpr size_t Size = 25160;
  explicit TkwAutofillInfo(TRecordView AView) : FView(AView) {}

  uint32_t hPasswordManagerWindow() const { return FView.Get<uint32_t>(0); }
  void SethPasswordManagerWindow(uint32_t AValue) const { FView.Set(0, AValue); }
  TkwVirtualKeyboardState VirtualKeyboardState() const {
    return TkwVirtualKeyboardState(FView.Part(4, TkwVirtualKeyboardState::Size));
  }
  TkwGeckoInfo GeckoInfo() const { return TkwGeckoInfo(FView.Part(28, TkwGeckoInfo::Size)); }
  TkwIEInfo IEInfo() const { return TkwIEInfo(FView.Part(12868, TkwIEInfo::Size)); }

 private:
  TRecordView FView;
};

// 16 bytes: the windows of one Internet Explorer process, as 8-byte values.
class TInternetExplorerToolbarInfo {
 public:
  static constexpr size_t Size = 16;
  explicit TInternetExplorerToolbarInfo(TRecordView AView) : FView(AView) {}

  int64_t hVirtualIEWindow() const { return FView.Get<int64_t>(0); }
  void SethVirtualIEWindow(int64_t AValue) const { FView.Set(0, AValue); }
  int64_t hApplicationIEWindow() const { return FView.Get<int64_t>(8); }
  void SethApplicationIEWindow(int64_t AValue) const { FView.Set(8, AValue); }

 private:
  TRecordView FView;
};

}  // namespace kw::transport
