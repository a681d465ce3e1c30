#pragma once

#include <list>
#include <memory>
#include <string>

#include "metro_ui/MetroDialogs.h"

// The notification layer's dialogs as the real windows of this program: each dialog made
// here is one of TfrmMetroAddAccount, TfrmMetroChooseLogin and TfrmMetroMasterPasswordDialog
// behind the layer's small interface, and the foreground window is the desktop's.
//
// A dialog ends for the layer when its end is settled (a close it accepted, a free), which
// is when a fake dialog ends too; its window may go a moment later, once its posted release
// is taken. Release is the window's Free(): at once, or once the event it is raising has
// returned.
namespace kw::metro_ui {

class TWindowDialogPart;

class TMetroWindowDialogs final : public IMetroDialogs {
 public:
  TMetroWindowDialogs();
  // A dialog that still exists is told nothing more of its owner and ends on its own.
  ~TMetroWindowDialogs() override;

  // Raise EOSError, with no dialog left behind, when a window cannot be made.
  IMetroAddAccountDialog& CreateAddAccountDialog() override;
  IMetroChooseLoginDialog& CreateChooseLoginDialog() override;
  IMetroMasterPasswordDialog& CreateMasterPasswordDialog() override;
  std::u16string ForegroundWindowClassName() override;

  // Called by a dialog's part when its dialog has ended: the part goes.
  void Forget(TWindowDialogPart& APart) noexcept;

 private:
  template <class TPart, class TForm>
  TPart& Make();

  // The part of each dialog that still exists, which speaks for it to the layer.
  std::list<std::unique_ptr<TWindowDialogPart>> FParts;
};

}  // namespace kw::metro_ui
