// Bytes of any length taken for each exchange record, the way a section that another
// process created, of whatever size, is taken for the record its name promises. Every field
// reads without touching a byte past the end, and every field written changes exactly its
// own bytes when it lies wholly inside, and nothing otherwise.

#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "transport/ExchangeRecords.h"

namespace kw::fuzz {
namespace {

using namespace transport;
using TBytes = std::vector<uint8_t>;

// One scalar field: where it lies, how wide it is, and how it is written and read.
struct TField {
  size_t Offset;
  size_t Width;
  bool Boolean;
  std::function<void(TRecordView, uint64_t)> Set;
  std::function<uint64_t(TRecordView)> Get;
};

// AWidth is the field's width in the record, which for a Boolean is not its C++ size.
template <class TRecord, class TValue>
TField Field(size_t AOffset, void (TRecord::*ASet)(TValue) const, TValue (TRecord::*AGet)() const,
             size_t AWidth = sizeof(TValue)) {
  return {AOffset, AWidth, std::is_same_v<TValue, bool>,
          [ASet](TRecordView AView, uint64_t AValue) {
            if constexpr (std::is_same_v<TValue, bool>) {
              (TRecord(AView).*ASet)(AValue != 0);
            } else {
              (TRecord(AView).*ASet)(static_cast<TValue>(AValue));
            }
          },
          [AGet](TRecordView AView) { return static_cast<uint64_t>((TRecord(AView).*AGet)()); }};
}

// The same field of a part of the record that starts at APartOffset.
TField InPart(size_t APartOffset, size_t APartSize, TField AField) {
  return {APartOffset + AField.Offset, AField.Width, AField.Boolean,
          [=](TRecordView AView, uint64_t AValue) { AField.Set(AView.Part(APartOffset, APartSize), AValue); },
          [=](TRecordView AView) { return AField.Get(AView.Part(APartOffset, APartSize)); }};
}

const std::vector<TField>& Fields() {
  using TCaption = TCaptionButtonInfo;
  using TSettings = TCaptionButtonSettings;
  using TState = TkwVirtualKeyboardState;
  using TGecko = TkwGeckoInfo;
  using TToolbar = TInternetExplorerToolbarInfo;
  static const std::vector<TField> fields = {
      Field(0, &TCaption::SethMainWindow, &TCaption::hMainWindow),
      Field(4, &TCaption::SetdwPID, &TCaption::dwPID),
      Field(8, &TCaption::SethCallWndProcRetHook, &TCaption::hCallWndProcRetHook),
      Field(12, &TCaption::SetLanguageLocale, &TCaption::LanguageLocale),
      Field(17, &TCaption::SetdwTileAgentPID, &TCaption::dwTileAgentPID),
      Field(16, &TCaption::SetIsLocked, &TCaption::IsLocked),
      InPart(21, TSettings::Size, Field(0, &TSettings::SetCaptionButtonShift, &TSettings::CaptionButtonShift)),
      InPart(21, TSettings::Size, Field(542, &TSettings::SetClipboardEncryption, &TSettings::ClipboardEncryption)),
      InPart(4, TState::Size, Field(0, &TState::SetIsShowing, &TState::IsShowing, 2)),
      InPart(4, TState::Size, Field(2, &TState::SetIsShowed, &TState::IsShowed, 2)),
      InPart(4, TState::Size, Field(20, &TState::SetIsAttached, &TState::IsAttached, 2)),
      InPart(28, TGecko::Size, Field(12292, &TGecko::SetActiveTabUrlPID, &TGecko::ActiveTabUrlPID)),
      InPart(28, TGecko::Size,
             Field(12836, &TGecko::SetOperaChromiumGlobalListenerPID, &TGecko::OperaChromiumGlobalListenerPID)),
      Field(0, &TToolbar::SethVirtualIEWindow, &TToolbar::hVirtualIEWindow),
      Field(8, &TToolbar::SethApplicationIEWindow, &TToolbar::hApplicationIEWindow),
  };
  return fields;
}

// Every accessor of the three records once.
void ReadAll(TRecordView AView) {
  const TCaptionButtonInfo caption(AView);
  (void)caption.hMainWindow(), (void)caption.dwPID(), (void)caption.hCallWndProcRetHook();
  (void)caption.LanguageLocale(), (void)caption.IsLocked(), (void)caption.dwTileAgentPID();
  const TCaptionButtonSettings settings = caption.Settings();
  (void)settings.CaptionButtonShift(), (void)settings.VirtualKeyboardSettings().UseHotKey();
  (void)settings.VirtualKeyboardSettings().UseAntiSpy(), (void)settings.ClipboardEncryption();
  (void)settings.InterprocessBalloonInfo().BalloonDialogWnd(), (void)settings.InterprocessBalloonInfo().BalloonWnd();
  for (const auto part : {settings.PortableUserDataPath(), settings.Reserved()}) {
    Require(part.empty() || (part.data() >= AView.Bytes(0, AView.Size()).data() &&
                             part.data() + part.size() <= AView.Bytes(0, AView.Size()).data() + AView.Size()),
            "a buffer lies inside the record's bytes");
  }
  const TkwAutofillInfo autofill(AView);
  (void)autofill.hPasswordManagerWindow(), (void)autofill.VirtualKeyboardState().LastControlRect();
  const TkwGeckoInfo gecko = autofill.GeckoInfo();
  (void)gecko.GoogleChromeGlobalListenerPID(), (void)gecko.OperaGlobalListenerPID();
  (void)gecko.YandexBrowserGlobalListenerPID(), (void)gecko.ComodoDragonGlobalListenerPID();
  size_t buffers = gecko.ActiveTabUrl().size() + gecko.CaptionButtonDllFileName().size();
  buffers += autofill.IEInfo().ActiveTabUrl().size();
  Require(buffers <= AView.Size(), "the buffers hold no more than the bytes there are");
}

}  // namespace
}  // namespace kw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace kw::fuzz;
  // Exactly the input's bytes, so that the address sanitizer reports a byte read past them.
  TBytes bytes(AData, AData + ASize);
  const kw::transport::TRecordView view(bytes);
  ReadAll(view);
  for (const TField& field : Fields()) {
    const TBytes before = bytes;
    const bool inside = field.Offset + field.Width <= bytes.size();
    // A value whose every byte is set; Booleans keep only whether it is zero.
    const uint64_t value = 0x8182838485868788 ^ bytes.size();
    field.Set(view, value);
    const auto same = [&](size_t AFrom, size_t ATo) {
      return AFrom >= ATo || std::memcmp(bytes.data() + AFrom, before.data() + AFrom, ATo - AFrom) == 0;
    };
    Require(inside ? same(0, field.Offset) && same(field.Offset + field.Width, bytes.size()) : same(0, bytes.size()),
            "a field writes only its own bytes");
    if (!inside) {
      Require(field.Get(view) == 0, "a field past the end reads as zero");
    } else if (field.Boolean) {
      Require(field.Get(view) == 1 && bytes[field.Offset] == 1, "a Boolean written true reads true and holds 1");
    } else {
      const uint64_t mask = field.Width == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * field.Width)) - 1;
      Require((field.Get(view) & mask) == (value & mask), "a field reads what was written");
    }
  }
  return 0;
}
