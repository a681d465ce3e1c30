#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "metro_ui/AccountRecords.h"
#include "metro_ui/win32/ChildWindow.h"
#include "util/MethodEvent.h"

// The rows of the choose-login dialog: one per login, the user name and a Launch button.
namespace kw::metro_ui {

class TfrmMetroChooseLogin;

using TLoginItemSelectedEvent = TMethodEvent<const TMetroLogin&>;

// One row, a child window of the dialog's list box that the list owns.
class TframeLoginItem final : public TChildWindow {
 public:
  // The controls' identifiers within the row.
  static constexpr int IdLoginName = 1;
  static constexpr int IdLaunch = 2;

  // Raises EOSError.
  TframeLoginItem(HWND AParent, int AId);

  // Not owned: the dialog's copy of the account holds it.
  const TMetroLogin* Login() const { return FLogin; }
  // Shows ALogin's user name; null changes nothing.
  void SetLogin(const TMetroLogin* ALogin);
  void SetOnLoginItemSelected(TLoginItemSelectedEvent AEvent) { FOnLoginItemSelected = AEvent; }

  HWND LaunchButton() const { return FLaunch; }
  HWND LoginNameLabel() const { return FLoginName; }
  // The row's controls for a row AWidth wide at ADpi; the fonts stay the dialog's.
  void LayOut(int AWidth, int ADpi, HFONT ALabelFont, HFONT AButtonFont);

 private:
  LRESULT WndProc(UINT AMessage, WPARAM AWParam, LPARAM ALParam) override;
  void btnLaunchClick();

  HWND FLoginName = nullptr;
  HWND FLaunch = nullptr;
  const TMetroLogin* FLogin = nullptr;
  TLoginItemSelectedEvent FOnLoginItemSelected;
  int FDpi = 96;
  HFONT FLabelFont = nullptr;
  HFONT FButtonFont = nullptr;
};

// The dialog's rows, which it owns: clearing or freeing the list frees them.
class TMetroLoginList {
 public:
  explicit TMetroLoginList(TfrmMetroChooseLogin& AMetroChooseLoginForm)
      : FMetroChooseLoginForm(AMetroChooseLoginForm) {}

  // A row for ALogin at the end of the dialog's list box; its index.
  int AddLogin(const TMetroLogin& AMetroLogin);
  // 0 without rows, else the first row's height.
  int GetItemHeight() const;
  int Count() const { return static_cast<int>(FItems.size()); }
  TframeLoginItem& Items(int AIndex) { return *FItems.at(static_cast<size_t>(AIndex)); }
  void Clear() { FItems.clear(); }

 private:
  void ehLoginItemSelected(const TMetroLogin& ALogin);

  TfrmMetroChooseLogin& FMetroChooseLoginForm;
  std::vector<std::unique_ptr<TframeLoginItem>> FItems;
};

}  // namespace kw::metro_ui
