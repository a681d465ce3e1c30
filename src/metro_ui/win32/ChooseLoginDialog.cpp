#include "metro_ui/win32/ChooseLoginDialog.h"

#include <vector>

#include "metro_ui/ChooseLoginModel.h"
#include "metro_ui/MetroStyler.h"
#include "metro_ui/win32/DialogControls.h"
#include "metro_ui/win32/DpiAwareness.h"
#include "metro_ui/win32/MetroLook.h"
#include "util/Exceptions.h"
#include "util/ScopeExit.h"

namespace kw::metro_ui {

namespace {

using TMeasures = TChooseLoginMeasures;

// Pixels at 96 dots per inch: the rows' and their buttons' font.
constexpr int RowFontPixels = 13;

}  // namespace

void TfrmMetroChooseLogin::FormCreate() {
  CreateFrame();
  FAccountName = CreateLabel(Handle(), u"", IdAccountName);
  FLoginsBox = std::make_unique<TLoginScrollBox>(Handle(), IdLogins);
  FMetroLoginList = std::make_unique<TMetroLoginList>(*this);
}

void TfrmMetroChooseLogin::SetAccount(const TMetroAccount& AValue) {
  if (FSelecting)
    throw Exception(u"The choose-login dialog's account cannot change while a login is being chosen");
  std::unique_ptr<TMetroAccount> copy = AValue.Clone();
  FMetroLoginList->Clear();
  FAccount = std::move(copy);
  SetControlText(FAccountName, FAccount->Name());
  for (int32_t index = 0; index < FAccount->LoginsCount(); ++index)
    FMetroLoginList->AddLogin(FAccount->Logins(index));
  LayOut();
}

void TfrmMetroChooseLogin::DpiChanged() {
  FAccountFont = CreateMetroPointFont(MetroStyler().EditFontSize(), Dpi());
  FRowFont = CreateMetroFont(RowFontPixels, Dpi());
  LayOut();
}

void TfrmMetroChooseLogin::LayOut() {
  const int padding = Scaled(TMeasures::Padding);
  const int border = Scaled(1);
  const int count = FMetroLoginList->Count();
  const int rowHeight = Scaled(TMeasures::RowHeight);
  const int listHeight = LoginListHeight(rowHeight, count);
  const int contentWidth = Scaled(TMeasures::RowWidth) + 2 * border;
  const int width = 2 * padding + contentWidth;

  int top = CaptionHeight() + padding;
  const int image = Scaled(TMeasures::AccountRowHeight);
  PlaceControl(FAccountName, {padding + image, top, width - padding, top + image});
  top += image + Scaled(TMeasures::AccountRowMargin);
  FContent = {padding, top, padding + contentWidth, top + listHeight + 2 * border};
  PlaceControl(FLoginsBox->Handle(), {FContent.left + border, FContent.top + border, FContent.right - border,
                                      FContent.bottom - border});

  int rowWidth = Scaled(TMeasures::RowWidth);
  if (LoginListScrolls(count)) rowWidth -= TLoginScrollBox::ScrollBarWidth(Dpi());
  std::vector<HWND> rows;
  for (int index = 0; index < count; ++index) {
    TframeLoginItem& row = FMetroLoginList->Items(index);
    row.LayOut(rowWidth, Dpi(), FRowFont.Get(), FRowFont.Get());
    rows.push_back(row.Handle());
  }
  FLoginsBox->LayOutRows(rows.data(), count, rowWidth, rowHeight, listHeight);

  LayOutFrame(width);
  SetClientSize(width, FContent.bottom + padding);
  ::InvalidateRect(Handle(), nullptr, TRUE);
}

void TfrmMetroChooseLogin::Show(const TRect& AControlRect) {
  // Laid out for the monitor it is to appear on before it is placed there.
  UseDpi(MonitorDpiAt({AControlRect.Left, AControlRect.Bottom}));
  const TDialogOrigin origin = ChooseLoginOrigin(AControlRect, Scaled(TMeasures::PlacementOffset));
  MoveTo(origin.Left, origin.Top);
  ShowDialog();
  if (FMetroLoginList->Count() > 0) ::SetFocus(FMetroLoginList->Items(0).LaunchButton());
}

void TfrmMetroChooseLogin::LoginSelected(const TMetroLogin& ALogin) {
  if (FOnLoginSelected && FAccount) {
    // The account and its logins stay as they are until the handler returns.
    FSelecting = true;
    auto selected = ScopeExit([this]() noexcept { FSelecting = false; });
    CallOut([&] { FOnLoginSelected(FFormID, *FAccount, ALogin.ID()); });
  }
  Close();
}

bool TfrmMetroChooseLogin::Command(int AId, int ACode, HWND) {
  if (FrameCommand(AId, ACode)) return true;
  if (AId == IDOK) {
    // Enter presses the Launch button that has the focus.
    const HWND focus = ::GetFocus();
    for (int index = 0; index < FMetroLoginList->Count(); ++index) {
      if (FMetroLoginList->Items(index).LaunchButton() == focus) {
        ::SendMessageW(focus, BM_CLICK, 0, 0);
        break;
      }
    }
    return true;
  }
  return false;
}

bool TfrmMetroChooseLogin::DrawItem(const DRAWITEMSTRUCT& AItem) {
  if (FrameDrawItem(AItem)) return true;
  if (AItem.hwndItem != FAccountName) return false;
  PaintMetroLabel(AItem, TLabelFormat::SingleLine, FAccountFont.Get(), TMetroColors::Text, BackgroundColor(),
                  Dpi());
  return true;
}

void TfrmMetroChooseLogin::Paint(HDC ADC) {
  PaintFrame(ADC);
  const TkwCustomMetroStyler& styler = MetroStyler();
  PaintPanel(ADC, FContent, ColorToRGB(styler.EditColor()), ColorToRGB(styler.ControlsBorderColor()),
             Scaled(1));
}

}  // namespace kw::metro_ui
