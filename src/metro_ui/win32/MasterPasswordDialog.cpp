#include "metro_ui/win32/MasterPasswordDialog.h"

#include <algorithm>

#include "metro_ui/MetroStyler.h"
#include "metro_ui/win32/DialogControls.h"
#include "metro_ui/win32/MetroForm.h"
#include "metro_ui/win32/MetroLook.h"
#include "trace/MetroTrace.h"
#include "util/SecureZero.h"

namespace kw::metro_ui {

namespace {

using TMeasures = TMasterPasswordMeasures;
using TTexts = TMasterPasswordTexts;

// Pixels at 96 dots per inch.
constexpr int ButtonTextPadding = 24;

}  // namespace

TMetroDialog::TWindowSettings TfrmMetroMasterPasswordDialog::WindowSettings() const {
  TWindowSettings settings;
  settings.ClassName = WindowClassName;
  settings.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  settings.ExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  settings.Caption = MetroFormCaption;
  settings.StayOnTop = true;
  return settings;
}

void TfrmMetroMasterPasswordDialog::FormCreate() {
  const HWND window = Handle();
  FTitle = CreateLabel(window, TTexts::Title, IdTitle);
  FPasswordBox = std::make_unique<TframeMetroEditControl>(window, IdPassword, TTexts::EnterMasterPassword,
                                                          true, IdShowPassword);
  FError = CreateLabel(window, u"", IdError);
  FUnlock = CreateButton(window, u"&Unlock", IdUnlock);
  FCancel = CreateButton(window, u"&Cancel", IdCancel);
  FEditBrush.Reset(::CreateSolidBrush(ColorToRGB(MetroStyler().EditColor())));
  ApplyError();
}

void TfrmMetroMasterPasswordDialog::SetErrorString(std::u16string_view AValue) {
  FModel.Error().SetText(AValue);
  ApplyError();
}

void TfrmMetroMasterPasswordDialog::ApplyError() {
  SetControlText(FError, FModel.Error().Text());
  LayOut();
}

void TfrmMetroMasterPasswordDialog::DpiChanged() {
  FFonts.Make(Dpi());
  LayOut();
}

void TfrmMetroMasterPasswordDialog::LayOut() {
  if (!FFonts.Base) return;
  const int margin = Scaled(MetroStyler().ControlsMargin());
  const int inner = Scaled(TMeasures::BoxWidth);
  const int left = margin;
  const int right = margin + inner;

  int top = margin;
  const int titleHeight = WrappedTextHeight(Handle(), FFonts.Header.Get(), TTexts::Title, inner);
  PlaceControl(FTitle, {left, top, right, top + titleHeight});
  top += titleHeight + margin;

  const int boxHeight = Scaled(TMeasures::BoxHeight);
  FPasswordBox->SetBounds({left, top, right, top + boxHeight}, Dpi(), FFonts.Edit.Get());
  top += boxHeight + margin;

  FErrorPanel =
      LayOutErrorPanel(Handle(), FError, FFonts.Edit.Get(), FModel.Error().Text(), left, right, top, Dpi());
  if (FErrorPanel.bottom > FErrorPanel.top) top = FErrorPanel.bottom + margin;

  // Side by side at the right end, Cancel rightmost, each wide enough for its caption.
  const auto buttonWidth = [&](HWND AButton) {
    return std::max(Scaled(TMeasures::MinButtonWidth),
                    TextWidth(Handle(), FFonts.Base.Get(), WindowText(AButton)) + Scaled(ButtonTextPadding));
  };
  const int buttonsHeight = Scaled(TMeasures::ButtonsHeight);
  const int cancelWidth = buttonWidth(FCancel);
  const int unlockWidth = buttonWidth(FUnlock);
  const int cancelLeft = right - cancelWidth;
  const int unlockLeft = cancelLeft - Scaled(TMeasures::ButtonsGap) - unlockWidth;
  PlaceControl(FUnlock, {unlockLeft, top, unlockLeft + unlockWidth, top + buttonsHeight});
  PlaceControl(FCancel, {cancelLeft, top, right, top + buttonsHeight});
  top += buttonsHeight + margin;

  SetClientSize(right + margin, top);
  ::InvalidateRect(Handle(), nullptr, TRUE);
}

void TfrmMetroMasterPasswordDialog::Show() {
  if (!FPlaced) {
    LayOut();
    CenterOnScreen();
    FPlaced = true;
  }
  ShowDialog();
  FPasswordBox->Focus();
}

void TfrmMetroMasterPasswordDialog::btnUnlockClick() {
  // One request at a time: Unlock and Enter do nothing until the reply is in.
  if (!FModel.BeginUnlock()) return;
  ::EnableWindow(FUnlock, FALSE);
  TMetroApplyPasswordResult result = aprFatalError;
  std::u16string error;
  {
    std::u16string password = FPasswordBox->Text();
    const auto wipe = ClearOnExit(password);
    try {
      // No handler: as a request that could not be delivered, nothing changes.
      if (FOnEnterMasterPassword) CallOut([&] { FOnEnterMasterPassword(password, result, error); });
    } catch (...) {
      trace::TraceCurrentException();
      result = aprFatalError;
    }
  }
  const bool closeAsked = FModel.EndUnlock(result, error);
  ::EnableWindow(FUnlock, TRUE);
  if (result == aprError) {
    try {
      ApplyError();
    } catch (...) {
      trace::TraceCurrentException();
    }
  }
  if (closeAsked) Close();
}

bool TfrmMetroMasterPasswordDialog::FormCloseQuery() {
  if (!FModel.CloseQuery()) return false;
  if (FOnUserClosedDialog) CallOut([&] { FOnUserClosedDialog(*this); });
  return true;
}

bool TfrmMetroMasterPasswordDialog::Command(int AId, int ACode, HWND) {
  switch (AId) {
    case IdUnlock:
      if (ACode == BN_CLICKED) btnUnlockClick();
      return true;
    case IdCancel:
      if (ACode == BN_CLICKED) btnCancelClick();
      return true;
    case IdPassword:
      // Also while the box is being made, before the field holds it.
      if (FPasswordBox) FPasswordBox->EditCommand(ACode);
      return true;
  }
  return false;
}

bool TfrmMetroMasterPasswordDialog::DrawItem(const DRAWITEMSTRUCT& AItem) {
  if (FPasswordBox->DrawItem(AItem)) return true;
  const HWND item = AItem.hwndItem;
  if (item == FUnlock) {
    PaintMetroButton(AItem, TMetroButtonKind::Highlight, FFonts.Base.Get(), Dpi());
  } else if (item == FCancel) {
    PaintMetroButton(AItem, TMetroButtonKind::Normal, FFonts.Base.Get(), Dpi());
  } else if (item == FTitle) {
    PaintMetroLabel(AItem, TLabelFormat::Header, FFonts.Header.Get(), TMetroColors::Header, BackgroundColor(),
                    Dpi());
  } else if (item == FError) {
    PaintMetroLabel(AItem, TLabelFormat::CentredWrapped, FFonts.Edit.Get(), TMetroColors::Text,
                    ColorToRGB(clCream), Dpi());
  } else {
    return false;
  }
  return true;
}

void TfrmMetroMasterPasswordDialog::Paint(HDC ADC) {
  FPasswordBox->Paint(ADC);
  if (FModel.Error().Visible()) PaintPanel(ADC, FErrorPanel, ColorToRGB(clCream), 0, 0);
}

HBRUSH TfrmMetroMasterPasswordDialog::ControlBrush(HWND AControl, HDC ADC) {
  if (::GetDlgCtrlID(AControl) == IdPassword) {
    ::SetBkColor(ADC, ColorToRGB(MetroStyler().EditColor()));
    ::SetTextColor(ADC, TMetroColors::Text);
    return FEditBrush.Get();
  }
  return TMetroDialog::ControlBrush(AControl, ADC);
}

void TfrmMetroMasterPasswordDialog::FormDestroy() noexcept {
  try {
    FPasswordBox->Wipe();
  } catch (...) {
    trace::TraceCurrentException();
  }
}

}  // namespace kw::metro_ui
