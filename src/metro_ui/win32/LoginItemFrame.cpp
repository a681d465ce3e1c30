#include "metro_ui/win32/LoginItemFrame.h"

#include "metro_ui/ChooseLoginModel.h"
#include "metro_ui/DialogScale.h"
#include "metro_ui/MetroStyler.h"
#include "metro_ui/win32/AccessibleControl.h"
#include "metro_ui/win32/ChooseLoginDialog.h"
#include "metro_ui/win32/DialogControls.h"
#include "metro_ui/win32/MetroLook.h"

namespace kw::metro_ui {

namespace {

using TMeasures = TChooseLoginMeasures;

}  // namespace

TframeLoginItem::TframeLoginItem(HWND AParent, int AId) {
  CreateHandle(L"TframeLoginItem", AParent, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, AId);
  // A list item named by its user name; the Launch button inside it says what it does.
  SetAccessibility(Handle(), {ROLE_SYSTEM_LISTITEM});
  FLoginName = CreateLabel(Handle(), u"", IdLoginName);
  FLaunch = CreateControl(Handle(), L"Button", u"&Launch", BS_OWNERDRAW | BS_NOTIFY | WS_TABSTOP, IdLaunch,
                          {ROLE_SYSTEM_PUSHBUTTON, TChooseLoginTexts::Launch});
}

void TframeLoginItem::SetLogin(const TMetroLogin* ALogin) {
  if (!ALogin) return;
  FLogin = ALogin;
  SetControlText(FLoginName, ALogin->Login());
  SetControlText(Handle(), ALogin->Login());
}

void TframeLoginItem::LayOut(int AWidth, int ADpi, HFONT ALabelFont, HFONT AButtonFont) {
  FDpi = ADpi;
  FLabelFont = ALabelFont;
  FButtonFont = AButtonFont;
  const auto scaled = [ADpi](int AValue) { return ScaleToDpi(AValue, ADpi); };
  const int height = scaled(TMeasures::RowHeight);
  const int margin = scaled(TMeasures::LaunchMargin);
  const RECT launch{AWidth - margin - scaled(TMeasures::LaunchWidth), margin, AWidth - margin,
                    margin + scaled(TMeasures::LaunchHeight)};
  PlaceControl(FLaunch, launch);
  const int label = scaled(TMeasures::LabelMargin);
  PlaceControl(FLoginName, {label, label, launch.left - margin - label, height - label});
}

void TframeLoginItem::btnLaunchClick() {
  if (FOnLoginItemSelected && FLogin) FOnLoginItemSelected(*FLogin);
}

LRESULT TframeLoginItem::WndProc(UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  switch (AMessage) {
    case WM_COMMAND:
      if (LOWORD(AWParam) == IdLaunch && HIWORD(AWParam) == BN_CLICKED) {
        btnLaunchClick();
      } else if (LOWORD(AWParam) == IdLaunch && HIWORD(AWParam) == BN_SETFOCUS) {
        ::SendMessageW(::GetParent(Handle()), TLoginScrollBox::WM_ENSUREVISIBLE, 0,
                       reinterpret_cast<LPARAM>(Handle()));
      }
      return 0;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(ALParam);
      if (item.hwndItem == FLaunch) {
        PaintMetroButton(item, TMetroButtonKind::Normal, FButtonFont, FDpi);
      } else {
        PaintMetroLabel(item, TLabelFormat::SingleLine, FLabelFont, TMetroColors::Text,
                        ColorToRGB(MetroStyler().EditColor()), FDpi);
      }
      return TRUE;
    }
    case WM_ERASEBKGND: {
      RECT client{};
      ::GetClientRect(Handle(), &client);
      PaintPanel(reinterpret_cast<HDC>(AWParam), client, ColorToRGB(MetroStyler().EditColor()), 0, 0);
      return 1;
    }
  }
  return TChildWindow::WndProc(AMessage, AWParam, ALParam);
}

int TMetroLoginList::AddLogin(const TMetroLogin& AMetroLogin) {
  auto item = std::make_unique<TframeLoginItem>(FMetroChooseLoginForm.LoginsBox(), Count() + 1);
  item->SetLogin(&AMetroLogin);
  item->SetOnLoginItemSelected(TLoginItemSelectedEvent::Bind<&TMetroLoginList::ehLoginItemSelected>(this));
  FItems.push_back(std::move(item));
  return Count() - 1;
}

int TMetroLoginList::GetItemHeight() const {
  if (FItems.empty()) return 0;
  RECT row{};
  ::GetWindowRect(FItems.front()->Handle(), &row);
  return row.bottom - row.top;
}

void TMetroLoginList::ehLoginItemSelected(const TMetroLogin& ALogin) {
  FMetroChooseLoginForm.LoginSelected(ALogin);
}

}  // namespace kw::metro_ui
