// The notification layer's contract with its dialogs, held by the fakes its own tests use.
#include <memory>
#include <string>

#include "metro_ui/NotificationContract.h"

namespace kw::metro_ui::test {
namespace {

// Works the fakes through their own calls; they do everything at once, so nothing settles.
class TFakeUser {
 public:
  std::unique_ptr<IMetroDialogs> MakeDialogs() {
    auto dialogs = std::make_unique<TFakeDialogs>();
    FDialogs = dialogs.get();
    FJournal = dialogs->Journal;
    return dialogs;
  }

  void PressLaunch(int32_t AIndex) { FDialogs->LastChooseLogin()->PressLaunch(AIndex); }
  void CloseChooseLogin() { FDialogs->LastChooseLogin()->UserClose(); }
  void FocusChooseLogin() { FDialogs->Foreground = ChooseLoginDialogClassName; }
  void FocusAnotherApplication() { FDialogs->Foreground = u"Windows.UI.Core.CoreWindow"; }
  void EnterMasterPassword(std::u16string_view APassword) {
    FDialogs->LastMasterPassword()->PressUnlock(APassword);
  }
  void CloseMasterPassword() { FDialogs->LastMasterPassword()->UserClose(); }
  std::u16string MasterPasswordError() { return FDialogs->LastMasterPassword()->ErrorShown; }
  void TypeLogin(std::u16string_view ALogin) { FDialogs->LastAddAccount()->Values.Login = ALogin; }
  void PressSave() { FDialogs->LastAddAccount()->PressSave(); }
  void CloseAddAccount() { FDialogs->LastAddAccount()->UserClose(); }
  void Settle() {}

  // From the journal, which outlives the fakes: the last thing that happened to a dialog of
  // that kind was that it was shown.
  bool Shown(TDialogKind AKind) const {
    const std::string kind = AKind == TDialogKind::ChooseLogin  ? "choose-login "
                             : AKind == TDialogKind::AddAccount ? "add-account "
                                                                : "master-password ";
    for (auto entry = FJournal->rbegin(); entry != FJournal->rend(); ++entry) {
      if (entry->starts_with(kind)) return *entry == kind + "shown";
    }
    return false;
  }

 private:
  TFakeDialogs* FDialogs = nullptr;
  TFakeDialogBase::TJournal FJournal;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Fakes, NotificationContract, TFakeUser);

}  // namespace
}  // namespace kw::metro_ui::test
