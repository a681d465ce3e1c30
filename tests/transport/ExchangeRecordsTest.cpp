#include "transport/ExchangeRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace kw::transport {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t GuardSize = 8;
constexpr uint8_t Guard = 0xCC;

// A record's bytes between guards: GuardSize bytes of 0xCC on either side.
class TGuardedRecord {
 public:
  explicit TGuardedRecord(size_t ASize, uint8_t AFill = 0) : FBytes(ASize + 2 * GuardSize, AFill) {
    std::memset(FBytes.data(), Guard, GuardSize);
    std::memset(FBytes.data() + GuardSize + ASize, Guard, GuardSize);
  }

  TRecordView View() { return TRecordView(std::span<uint8_t>(FBytes.data() + GuardSize, Size())); }
  size_t Size() const { return FBytes.size() - 2 * GuardSize; }
  const Bytes& All() const { return FBytes; }

  // What the bytes should be: the guards, zeros, and APlaced at their record offsets.
  static Bytes Expected(size_t ASize, std::initializer_list<std::pair<size_t, Bytes>> APlaced) {
    TGuardedRecord expected(ASize);
    for (const auto& [offset, bytes] : APlaced) {
      for (size_t i = 0; i < bytes.size(); ++i) expected.FBytes[GuardSize + offset + i] = bytes[i];
    }
    return expected.FBytes;
  }

 private:
  Bytes FBytes;
};

TEST(ExchangeRecords, CaptionButtonRecordIsPackedAt567BytesWithAnOddAgentPID) {
  TGuardedRecord memory(TCaptionButtonInfo::Size);
  const TCaptionButtonInfo info(memory.View());
  info.SethMainWindow(0x00120034);
  info.SetdwPID(0x1234);
  info.SethCallWndProcRetHook(0xFFFF8001);
  info.SetLanguageLocale(0x0419);
  info.SetIsLocked(true);
  info.SetdwTileAgentPID(0xA1B2C3D4);
  const TCaptionButtonSettings settings = info.Settings();
  settings.SetCaptionButtonShift(-2);
  settings.VirtualKeyboardSettings().SetUseHotKey(true);
  settings.VirtualKeyboardSettings().SetUseAntiSpy(true);
  ASSERT_EQ(settings.PortableUserDataPath().size(), 522u);
  settings.PortableUserDataPath().front() = 'A';
  settings.PortableUserDataPath().back() = 'Z';
  settings.InterprocessBalloonInfo().SetBalloonDialogWnd(0x00330044);
  settings.InterprocessBalloonInfo().SetBalloonWnd(0x00550066);
  settings.SetClipboardEncryption(true);
  ASSERT_EQ(settings.Reserved().size(), 3u);
  settings.Reserved()[0] = 7;
  settings.Reserved()[2] = 9;

  EXPECT_EQ(memory.All(),
            TGuardedRecord::Expected(567, {
                                              {0, {0x34, 0x00, 0x12, 0x00}},    // hMainWindow
                                              {4, {0x34, 0x12, 0x00, 0x00}},    // dwPID
                                              {8, {0x01, 0x80, 0xFF, 0xFF}},    // hCallWndProcRetHook
                                              {12, {0x19, 0x04, 0x00, 0x00}},   // LanguageLocale
                                              {16, {0x01}},                     // IsLocked
                                              {17, {0xD4, 0xC3, 0xB2, 0xA1}},   // dwTileAgentPID
                                              {21, {0xFE, 0xFF, 0xFF, 0xFF}},   // CaptionButtonShift
                                              {25, {0x01, 0x00, 0x00, 0x00}},   // UseHotKey
                                              {29, {0x01, 0x00, 0x00, 0x00}},   // UseAntiSpy
                                              {33, {'A'}},                      // PortableUserDataPath
                                              {554, {'Z'}},                     // its last byte
                                              {555, {0x44, 0x00, 0x33, 0x00}},  // BalloonDialogWnd
                                              {559, {0x66, 0x00, 0x55, 0x00}},  // BalloonWnd
                                              {563, {0x01}},                    // ClipboardEncryption
                                              {564, {7, 0, 9}},                 // reserved
                                          }));

  EXPECT_EQ(info.hMainWindow(), 0x00120034u);
  EXPECT_EQ(info.dwPID(), 0x1234u);
  EXPECT_EQ(info.hCallWndProcRetHook(), 0xFFFF8001u);
  EXPECT_EQ(info.LanguageLocale(), 0x0419u);
  EXPECT_TRUE(info.IsLocked());
  EXPECT_EQ(info.dwTileAgentPID(), 0xA1B2C3D4u);
  EXPECT_EQ(settings.CaptionButtonShift(), -2);
  EXPECT_TRUE(settings.VirtualKeyboardSettings().UseHotKey());
  EXPECT_TRUE(settings.VirtualKeyboardSettings().UseAntiSpy());
  EXPECT_EQ(settings.InterprocessBalloonInfo().BalloonDialogWnd(), 0x00330044u);
  EXPECT_EQ(settings.InterprocessBalloonInfo().BalloonWnd(), 0x00550066u);
  EXPECT_TRUE(settings.ClipboardEncryption());
}

TEST(ExchangeRecords, AutofillRecordIsNaturallyAlignedAt25160Bytes) {
  TGuardedRecord memory(TkwAutofillInfo::Size);
  const TkwAutofillInfo info(memory.View());
  info.SethPasswordManagerWindow(0x00010002);
  const TkwVirtualKeyboardState keyboard = info.VirtualKeyboardState();
  keyboard.SetIsShowing(true);
  keyboard.SetIsShowed(true);
  keyboard.SetLastControlRect({1, -2, 0x300, 0x40000});
  keyboard.SetIsAttached(true);
  const TkwGeckoInfo gecko = info.GeckoInfo();
  ASSERT_EQ(gecko.ActiveTabUrl().size(), 12292u);
  gecko.ActiveTabUrl().front() = 'h';
  gecko.ActiveTabUrl().back() = 'l';
  gecko.SetActiveTabUrlPID(0x0A0B0C0D);
  ASSERT_EQ(gecko.CaptionButtonDllFileName().size(), 524u);
  gecko.CaptionButtonDllFileName().front() = 'c';
  gecko.CaptionButtonDllFileName().back() = 'd';
  gecko.SetGoogleChromeGlobalListenerPID(0x11);
  gecko.SetOperaGlobalListenerPID(0x22);
  gecko.SetYandexBrowserGlobalListenerPID(0x33);
  gecko.SetComodoDragonGlobalListenerPID(0x44);
  gecko.SetOperaChromiumGlobalListenerPID(0x55);
  ASSERT_EQ(info.IEInfo().ActiveTabUrl().size(), 12290u);
  info.IEInfo().ActiveTabUrl().front() = 'i';
  info.IEInfo().ActiveTabUrl().back() = 'e';

  EXPECT_EQ(memory.All(),
            TGuardedRecord::Expected(25160, {
                                                {0, {0x02, 0x00, 0x01, 0x00}},   // hPasswordManagerWindow
                                                {4, {0x01, 0x00}},               // IsShowing
                                                {6, {0x01, 0x00}},               // IsShowed
                                                {8, {0x01, 0x00, 0x00, 0x00}},   // LastControlRect.Left
                                                {12, {0xFE, 0xFF, 0xFF, 0xFF}},  // Top
                                                {16, {0x00, 0x03, 0x00, 0x00}},  // Right
                                                {20, {0x00, 0x00, 0x04, 0x00}},  // Bottom
                                                {24, {0x01, 0x00}},              // IsAttached; 26 and 27 pad
                                                {28, {'h'}},                     // Gecko ActiveTabUrl
                                                {12319, {'l'}},                  // its last byte
                                                {12320, {0x0D, 0x0C, 0x0B, 0x0A}},  // ActiveTabUrlPID
                                                {12324, {'c'}},            // CaptionButtonDllFileName
                                                {12847, {'d'}},            // its last byte
                                                {12848, {0x11, 0, 0, 0}},  // GoogleChromeGlobalListenerPID
                                                {12852, {0x22, 0, 0, 0}},  // OperaGlobalListenerPID
                                                {12856, {0x33, 0, 0, 0}},  // YandexBrowserGlobalListenerPID
                                                {12860, {0x44, 0, 0, 0}},  // ComodoDragonGlobalListenerPID
                                                {12864, {0x55, 0, 0, 0}},  // OperaChromiumGlobalListenerPID
                                                {12868, {'i'}},            // IE ActiveTabUrl
                                                {25157, {'e'}},  // its last byte; 25158 and 25159 pad
                                            }));

  EXPECT_EQ(info.hPasswordManagerWindow(), 0x00010002u);
  EXPECT_TRUE(keyboard.IsShowing());
  EXPECT_TRUE(keyboard.IsShowed());
  EXPECT_EQ(keyboard.LastControlRect(), (TRect{1, -2, 0x300, 0x40000}));
  EXPECT_TRUE(keyboard.IsAttached());
  EXPECT_EQ(gecko.ActiveTabUrlPID(), 0x0A0B0C0Du);
  EXPECT_EQ(gecko.GoogleChromeGlobalListenerPID(), 0x11u);
  EXPECT_EQ(gecko.OperaGlobalListenerPID(), 0x22u);
  EXPECT_EQ(gecko.YandexBrowserGlobalListenerPID(), 0x33u);
  EXPECT_EQ(gecko.ComodoDragonGlobalListenerPID(), 0x44u);
  EXPECT_EQ(gecko.OperaChromiumGlobalListenerPID(), 0x55u);
}

TEST(ExchangeRecords, InternetExplorerToolbarRecordHoldsTwoEightByteWindows) {
  TGuardedRecord memory(TInternetExplorerToolbarInfo::Size);
  const TInternetExplorerToolbarInfo info(memory.View());
  info.SethVirtualIEWindow(0x0000000100020003);
  info.SethApplicationIEWindow(-2);
  EXPECT_EQ(memory.All(),
            TGuardedRecord::Expected(16, {
                                             {0, {0x03, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00}},
                                             {8, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
                                         }));
  EXPECT_EQ(info.hVirtualIEWindow(), 0x0000000100020003);
  EXPECT_EQ(info.hApplicationIEWindow(), -2);
}

TEST(ExchangeRecords, WideBooleansAreTrueForAnyBitAndWrittenAsOne) {
  TGuardedRecord memory(TkwAutofillInfo::Size);
  const TkwAutofillInfo info(memory.View());
  memory.View().Bytes(7, 1)[0] = 0x80;  // IsShowed's high byte
  EXPECT_TRUE(info.VirtualKeyboardState().IsShowed());
  EXPECT_FALSE(info.VirtualKeyboardState().IsShowing());
  info.VirtualKeyboardState().SetIsShowed(false);
  EXPECT_FALSE(info.VirtualKeyboardState().IsShowed());

  TGuardedRecord caption(TCaptionButtonInfo::Size);
  caption.View().Bytes(28, 1)[0] = 0x01;  // UseHotKey's top byte
  EXPECT_TRUE(TCaptionButtonInfo(caption.View()).Settings().VirtualKeyboardSettings().UseHotKey());
}

// One 4-byte field of the caption-button record, by offset.
struct TField {
  const char* Name;
  size_t Offset;
  std::function<uint32_t(const TCaptionButtonInfo&)> Get;
  std::function<void(const TCaptionButtonInfo&, uint32_t)> Set;
};

const TField CaptionFields[] = {
    {"hMainWindow", 0, &TCaptionButtonInfo::hMainWindow, &TCaptionButtonInfo::SethMainWindow},
    {"dwPID", 4, &TCaptionButtonInfo::dwPID, &TCaptionButtonInfo::SetdwPID},
    {"LanguageLocale", 12, &TCaptionButtonInfo::LanguageLocale, &TCaptionButtonInfo::SetLanguageLocale},
    {"dwTileAgentPID", 17, &TCaptionButtonInfo::dwTileAgentPID, &TCaptionButtonInfo::SetdwTileAgentPID},
    {"BalloonWnd", 559,
     [](const TCaptionButtonInfo& A) { return A.Settings().InterprocessBalloonInfo().BalloonWnd(); },
     [](const TCaptionButtonInfo& A, uint32_t V) {
       A.Settings().InterprocessBalloonInfo().SetBalloonWnd(V);
     }},
};

TEST(ExchangeRecords, ARecordSmallerThanItsLayoutIsNeitherReadNorWrittenPastItsEnd) {
  for (const size_t size : {size_t{0}, size_t{3}, size_t{16}, size_t{17}, size_t{20}, size_t{21}, size_t{562},
                            size_t{563}, size_t{566}}) {
    SCOPED_TRACE(size);
    // The bytes of a full record, as far as the smaller section goes.
    TGuardedRecord memory(size, 0x5A);
    const TCaptionButtonInfo info(memory.View());
    for (const auto& field : CaptionFields) {
      SCOPED_TRACE(field.Name);
      const bool inside = field.Offset + 4 <= size;
      EXPECT_EQ(field.Get(info), inside ? 0x5A5A5A5Au : 0u);
      field.Set(info, 0x01020304);
      EXPECT_EQ(field.Get(info), inside ? 0x01020304u : 0u);
    }
    EXPECT_EQ(info.Settings().PortableUserDataPath().size(),
              size > 33 ? std::min<size_t>(size - 33, 522) : 0);
    info.Settings().SetClipboardEncryption(true);
    info.SetIsLocked(false);
    EXPECT_EQ(info.IsLocked(), false);
    // The guards behind the smaller record are untouched.
    const Bytes& all = memory.All();
    EXPECT_EQ(Bytes(all.end() - GuardSize, all.end()), Bytes(GuardSize, Guard));
  }

  TGuardedRecord autofill(100, 0xFF);
  const TkwAutofillInfo info(autofill.View());
  EXPECT_TRUE(info.VirtualKeyboardState().IsShowed());
  EXPECT_EQ(info.GeckoInfo().ActiveTabUrl().size(), 72u);
  EXPECT_EQ(info.GeckoInfo().OperaChromiumGlobalListenerPID(), 0u);
  EXPECT_TRUE(info.IEInfo().ActiveTabUrl().empty());
  info.GeckoInfo().SetOperaChromiumGlobalListenerPID(7);
  const Bytes& all = autofill.All();
  EXPECT_EQ(Bytes(all.end() - GuardSize, all.end()), Bytes(GuardSize, Guard));
}

}  // namespace
}  // namespace kw::transport
