#include "metro_ui/win32/AddAccountDialog.h"

#include "metro_ui/MetroStyler.h"
#include "metro_ui/win32/DialogControls.h"
#include "metro_ui/win32/MetroLook.h"
#include "trace/MetroTrace.h"
#include "util/SecureZero.h"

namespace kw::metro_ui {

namespace {

using TMeasures = TAddAccountMeasures;
using TTexts = TAddAccountTexts;

// The read-only account name starts where the box's text would.
constexpr int AccountNameTextLeft = 5;

}  // namespace

void TfrmMetroAddAccount::FormCreate() {
  CreateFrame();
  const HWND window = Handle();
  FTitle = CreateLabel(window, TTexts::TitleAddAccount, IdTitle);
  FAccountNameBox =
      std::make_unique<TframeMetroEditControl>(window, IdAccountName, TTexts::EnterAccountName, false, 0);
  FAccountNameLabel = CreateLabel(window, u"", IdAccountNameLabel);
  FLoginBox = std::make_unique<TframeMetroEditControl>(window, IdLogin, TTexts::EnterLogin, false, 0);
  FPasswordBox = std::make_unique<TframeMetroEditControl>(window, IdPassword, TTexts::EnterPassword, true,
                                                          IdShowPassword);
  FError = CreateLabel(window, u"", IdError);
  FSave = CreateButton(window, u"&Save", IdSave);
  FCancel = CreateButton(window, u"&Cancel", IdCancel);
  FEditBrush.Reset(::CreateSolidBrush(ColorToRGB(MetroStyler().EditColor())));
  ApplyMode();
  ApplyError();
}

void TfrmMetroAddAccount::SetMode(TAddMetroAccountMode AValue) {
  FModel.SetMode(AValue);
  ApplyMode();
  LayOut();
}

void TfrmMetroAddAccount::ApplyMode() {
  const TAddAccountModeView view = FModel.View();
  FAccountNameBox->SetVisible(view.AccountRowVisible && view.AccountNameBoxVisible);
  ShowControl(FAccountNameLabel, view.AccountRowVisible && view.AccountNameLabelVisible);
  SetControlText(FTitle, view.Title);
  // The captions with their access keys; their accessible names leave the marks out.
  SetControlText(FSave, u"&" + std::u16string(view.SaveCaption));
  SetControlText(FCancel, u"&" + std::u16string(view.CancelCaption));
}

std::u16string TfrmMetroAddAccount::AccountName() const { return FAccountNameBox->Text(); }

void TfrmMetroAddAccount::SetAccountName(std::u16string_view AValue) {
  FAccountNameBox->SetText(AValue);
  SetControlText(FAccountNameLabel, AValue);
}

std::u16string TfrmMetroAddAccount::Login() const { return FLoginBox->Text(); }

void TfrmMetroAddAccount::SetLogin(std::u16string_view AValue) { FLoginBox->SetText(AValue); }

std::u16string TfrmMetroAddAccount::Password() const { return FPasswordBox->Text(); }

void TfrmMetroAddAccount::SetPassword(std::u16string_view AValue) { FPasswordBox->SetText(AValue); }

void TfrmMetroAddAccount::SetErrorString(std::u16string_view AValue) {
  FModel.Error().SetText(AValue);
  ApplyError();
}

void TfrmMetroAddAccount::ApplyError() {
  SetControlText(FError, FModel.Error().Text());
  LayOut();
}

void TfrmMetroAddAccount::DpiChanged() {
  FFonts.Make(Dpi());
  LayOut();
}

void TfrmMetroAddAccount::LayOut() {
  if (!FFonts.Base) return;
  const TkwCustomMetroStyler& styler = MetroStyler();
  const TAddAccountModeView view = FModel.View();
  const int margin = Scaled(styler.ControlsMargin());
  const int width = Scaled(TMeasures::ClientWidth);
  const int left = margin;
  const int right = width - margin;
  const int inner = right - left;

  int top = CaptionHeight() + margin;
  const int titleHeight = WrappedTextHeight(Handle(), FFonts.Header.Get(), WindowText(FTitle), inner);
  PlaceControl(FTitle, {left, top, right, top + titleHeight});
  top += titleHeight + margin;

  FAccountImage = {};
  if (view.AccountRowVisible) {
    const int rowHeight = Scaled(TMeasures::AccountRowHeight);
    FAccountImage = {left, top, left + Scaled(TMeasures::AccountImageWidth), top + rowHeight};
    const RECT name{left + Scaled(TMeasures::AccountNameLeft), top, right, top + rowHeight};
    FAccountNameBox->SetBounds(name, Dpi(), FFonts.Edit.Get());
    PlaceControl(FAccountNameLabel,
                 {name.left + Scaled(AccountNameTextLeft), name.top, name.right, name.bottom});
    top += rowHeight + margin;
  }

  const int boxHeight = Scaled(TMeasures::BoxHeight);
  FLoginBox->SetBounds({left, top, right, top + boxHeight}, Dpi(), FFonts.Edit.Get());
  top += boxHeight;
  FPasswordBox->SetBounds({left, top, right, top + boxHeight}, Dpi(), FFonts.Edit.Get());
  top += boxHeight + margin;

  FErrorPanel =
      LayOutErrorPanel(Handle(), FError, FFonts.Edit.Get(), FModel.Error().Text(), left, right, top, Dpi());
  if (FErrorPanel.bottom > FErrorPanel.top) top = FErrorPanel.bottom + margin;

  const TAddAccountButtons buttons =
      LayoutAddAccountButtons(inner, margin, Scaled(TMeasures::MinButtonWidth));
  const int buttonsHeight = Scaled(TMeasures::ButtonsHeight);
  PlaceControl(FSave, {left, top, left + buttons.SaveWidth, top + buttonsHeight});
  PlaceControl(FCancel, {left + buttons.CancelLeft, top, left + buttons.CancelLeft + buttons.CancelWidth,
                         top + buttonsHeight});
  top += buttonsHeight + margin;

  LayOutFrame(width);
  SetClientSize(width, top);
  ::InvalidateRect(Handle(), nullptr, TRUE);
}

void TfrmMetroAddAccount::Show() {
  LayOut();
  CenterOnScreen();
  ShowDialog();
  FocusBox(FirstFocusedBox(FModel.Mode()));
}

void TfrmMetroAddAccount::FocusBox(TAddAccountBox ABox) {
  switch (ABox) {
    case TAddAccountBox::AccountName:
      if (FAccountNameBox->Visible()) FAccountNameBox->Focus();
      break;
    case TAddAccountBox::Login:
      FLoginBox->Focus();
      break;
    case TAddAccountBox::Password:
      FPasswordBox->Focus();
      break;
    case TAddAccountBox::None:
      break;
  }
}

void TfrmMetroAddAccount::btnSave__Click() {
  TAddAccountValidation validation;
  if (!FModel.BeginSave(AccountName(), Login(), FPasswordBox->TextLength(), validation)) {
    ApplyError();
    FocusBox(validation.Focus);
    return;
  }
  ApplyError();
  ::EnableWindow(FSave, FALSE);
  TAddMetroAccountResult result = arFail;
  std::u16string error;
  try {
    // No handler: nothing is sent and the dialog stays as it is.
    if (FOnAddAccount) CallOut([&] { FOnAddAccount(*this, result, error); });
  } catch (...) {
    trace::TraceCurrentException();
    result = arFail;
    error.clear();
  }
  const TSaveOutcome outcome = FModel.EndSave(result, error);
  ::EnableWindow(FSave, TRUE);
  if (outcome == TSaveOutcome::Close) {
    Close();
  } else {
    ApplyError();
  }
}

bool TfrmMetroAddAccount::Command(int AId, int ACode, HWND) {
  if (FrameCommand(AId, ACode)) return true;
  switch (AId) {
    case IdSave:
      if (ACode == BN_CLICKED) btnSave__Click();
      return true;
    case IdCancel:
      if (ACode == BN_CLICKED) btnCancel__Click();
      return true;
    case IdAccountName:
      // Also while the box is being made, before the field holds it.
      if (FAccountNameBox) FAccountNameBox->EditCommand(ACode);
      return true;
    case IdLogin:
      // Also while the box is being made, before the field holds it.
      if (FLoginBox) FLoginBox->EditCommand(ACode);
      return true;
    case IdPassword:
      // Also while the box is being made, before the field holds it.
      if (FPasswordBox) FPasswordBox->EditCommand(ACode);
      return true;
  }
  return false;
}

bool TfrmMetroAddAccount::DrawItem(const DRAWITEMSTRUCT& AItem) {
  if (FrameDrawItem(AItem) || FPasswordBox->DrawItem(AItem)) return true;
  const HWND item = AItem.hwndItem;
  if (item == FSave) {
    PaintMetroButton(AItem, TMetroButtonKind::Highlight, FFonts.Base.Get(), Dpi());
  } else if (item == FCancel) {
    PaintMetroButton(AItem, TMetroButtonKind::Normal, FFonts.Base.Get(), Dpi(), FModel.View().CancelDropDown);
  } else if (item == FTitle) {
    PaintMetroLabel(AItem, TLabelFormat::Header, FFonts.Header.Get(), TMetroColors::Header, BackgroundColor(),
                    Dpi());
  } else if (item == FAccountNameLabel) {
    PaintMetroLabel(AItem, TLabelFormat::SingleLine, FFonts.Edit.Get(), TMetroColors::Text, BackgroundColor(),
                    Dpi());
  } else if (item == FError) {
    PaintMetroLabel(AItem, TLabelFormat::CentredWrapped, FFonts.Edit.Get(), TMetroColors::Text,
                    ColorToRGB(clCream), Dpi());
  } else {
    return false;
  }
  return true;
}

void TfrmMetroAddAccount::Paint(HDC ADC) {
  PaintFrame(ADC);
  const TkwCustomMetroStyler& styler = MetroStyler();
  const TAddAccountModeView view = FModel.View();
  if (view.AccountRowVisible && !view.AccountImageTransparent) {
    PaintPanel(ADC, FAccountImage, ColorToRGB(styler.EditColor()), ColorToRGB(styler.ControlsBorderColor()),
               Scaled(view.AccountImageBorderWidth));
  }
  FAccountNameBox->Paint(ADC);
  FLoginBox->Paint(ADC);
  FPasswordBox->Paint(ADC);
  if (FModel.Error().Visible()) PaintPanel(ADC, FErrorPanel, ColorToRGB(clCream), 0, 0);
}

HBRUSH TfrmMetroAddAccount::ControlBrush(HWND AControl, HDC ADC) {
  const int id = ::GetDlgCtrlID(AControl);
  if (id == IdAccountName || id == IdLogin || id == IdPassword) {
    ::SetBkColor(ADC, ColorToRGB(MetroStyler().EditColor()));
    ::SetTextColor(ADC, TMetroColors::Text);
    return FEditBrush.Get();
  }
  return TkwCustomMetroForm::ControlBrush(AControl, ADC);
}

void TfrmMetroAddAccount::FormDestroy() noexcept {
  try {
    FPasswordBox->Wipe();
  } catch (...) {
    trace::TraceCurrentException();
  }
}

}  // namespace kw::metro_ui
