#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "metro_ui/MetroDialogs.h"
#include "metro_ui/MetroLocalNotification.h"
#include "transport/MemoryTransport.h"

// The notification layer's surroundings in memory: dialogs that a test presses and closes
// as a user would, the desktop's foreground window, the main process that answers the two
// requests, and this process's agent that receives the fills.
namespace kw::metro_ui::test {

// What every fake dialog shares: ending it as the real ones do, and what was done to it.
class TFakeDialogBase {
 public:
  using TJournal = std::shared_ptr<std::vector<std::string>>;

  TFakeDialogBase(TJournal AJournal, std::string AKind)
      : FJournal(std::move(AJournal)), FKind(std::move(AKind)) {}
  virtual ~TFakeDialogBase() = default;

  bool Ended() const { return FEnded; }
  bool Shown() const { return FShown > 0; }
  int ShownCount() const { return FShown; }
  const std::string& Kind() const { return FKind; }

 protected:
  // A call the layer must not make on a dialog that has ended fails the test.
  void Check(const char* ACall) const;
  void Note(const std::string& AWhat) { FJournal->push_back(FKind + " " + AWhat); }
  void DoRelease();
  // Runs one of the dialog's events; a release asked for inside it waits for its end.
  void Raise(const std::function<void()>& AEvent);
  void End();
  virtual void RaiseDestroy() = 0;

  int FShown = 0;

 private:
  TJournal FJournal;
  std::string FKind;
  int FInEvent = 0;
  bool FReleasePending = false;
  bool FEnded = false;
};

class TFakeAddAccountDialog final : public IMetroAddAccountDialog, public TFakeDialogBase {
 public:
  explicit TFakeAddAccountDialog(TJournal AJournal) : TFakeDialogBase(std::move(AJournal), "add-account") {}

  void Release() override { DoRelease(); }
  void SetFields(const TAddAccountFields& AFields) override;
  TAddAccountFields Fields() const override;
  void SetOnAddAccount(TAddAccountEvent AEvent) override { FOnAddAccount = AEvent; }
  void SetOnCloseQuery(TCloseQueryEvent AEvent) override { FOnCloseQuery = AEvent; }
  void SetOnDestroy(TDestroyEvent AEvent) override { FOnDestroy = AEvent; }
  void Show() override;

  // The user presses Save: the verdict comes back, and the dialog closes unless it is arFail.
  TAddMetroAccountResult PressSave(std::u16string* AErrorString = nullptr);
  // The user closes the window; false when the dialog refused.
  bool UserClose();

  TAddAccountFields Values;
  bool FailShow = false;

 protected:
  void RaiseDestroy() override {
    if (FOnDestroy) FOnDestroy(*this);
  }

 private:
  TAddAccountEvent FOnAddAccount;
  TCloseQueryEvent FOnCloseQuery;
  TDestroyEvent FOnDestroy;
};

class TFakeChooseLoginDialog final : public IMetroChooseLoginDialog, public TFakeDialogBase {
 public:
  explicit TFakeChooseLoginDialog(TJournal AJournal) : TFakeDialogBase(std::move(AJournal), "choose-login") {}

  void Release() override { DoRelease(); }
  void SetFormID(std::u16string_view AFormID) override;
  std::u16string FormID() const override;
  void SetAccount(const TMetroAccount& AAccount) override;
  void SetOnLoginSelected(TLoginSelectedEvent AEvent) override { FOnLoginSelected = AEvent; }
  void SetOnDestroy(TDestroyEvent AEvent) override { FOnDestroy = AEvent; }
  void Show(const TRect& AControlRect) override;

  // The user presses Launch on row AIndex; the dialog closes.
  void PressLaunch(int32_t AIndex);
  void UserClose();

  std::u16string Form;
  std::unique_ptr<TMetroAccount> Account;
  TRect ShownAt;
  bool FailSetAccount = false;

 protected:
  void RaiseDestroy() override {
    if (FOnDestroy) FOnDestroy(*this);
  }

 private:
  TLoginSelectedEvent FOnLoginSelected;
  TDestroyEvent FOnDestroy;
};

class TFakeMasterPasswordDialog final : public IMetroMasterPasswordDialog, public TFakeDialogBase {
 public:
  explicit TFakeMasterPasswordDialog(TJournal AJournal)
      : TFakeDialogBase(std::move(AJournal), "master-password") {}

  void Release() override { DoRelease(); }
  void SetOnEnterMasterPassword(TEnterMasterPasswordEvent AEvent) override {
    FOnEnterMasterPassword = AEvent;
  }
  void SetOnUserClosedDialog(TNotifyEvent AEvent) override { FOnUserClosedDialog = AEvent; }
  void SetOnDestroy(TNotifyEvent AEvent) override { FOnDestroy = AEvent; }
  void Show() override;

  // The user types APassword and presses Unlock; the dialog cannot be closed meanwhile and
  // shows the error text on aprError.
  TMetroApplyPasswordResult PressUnlock(std::u16string_view APassword);
  // Cancel or the close box; false when the dialog refused.
  bool UserClose();

  std::u16string ErrorShown;

 protected:
  void RaiseDestroy() override {
    if (FOnDestroy) FOnDestroy(*this);
  }

 private:
  TEnterMasterPasswordEvent FOnEnterMasterPassword;
  TNotifyEvent FOnUserClosedDialog;
  TNotifyEvent FOnDestroy;
  bool FCanClose = true;
};

// Makes the fakes, keeps every one made (ended ones too, so a test can look at them) and
// plays the desktop's foreground window.
class TFakeDialogs final : public IMetroDialogs {
 public:
  IMetroAddAccountDialog& CreateAddAccountDialog() override;
  IMetroChooseLoginDialog& CreateChooseLoginDialog() override;
  IMetroMasterPasswordDialog& CreateMasterPasswordDialog() override;
  std::u16string ForegroundWindowClassName() override { return Foreground; }

  // The last made of each kind; null when none was.
  TFakeAddAccountDialog* LastAddAccount() const;
  TFakeChooseLoginDialog* LastChooseLogin() const;
  TFakeMasterPasswordDialog* LastMasterPassword() const;

  std::u16string Foreground = u"Windows.UI.Core.CoreWindow";
  bool FailCreate = false;
  // Made choose-login dialogs raise an error when given their account.
  bool FailSetAccount = false;
  // What was made, shown and ended, in order: "choose-login made", "choose-login ended";
  // shared, so that a test reads it after the dialogs have gone with the layer.
  TFakeDialogBase::TJournal Journal = std::make_shared<std::vector<std::string>>();
  std::vector<std::unique_ptr<TFakeAddAccountDialog>> AddAccount;
  std::vector<std::unique_ptr<TFakeChooseLoginDialog>> ChooseLogin;
  std::vector<std::unique_ptr<TFakeMasterPasswordDialog>> MasterPassword;
};

// The main process: answers the two requests as the test says, and runs what the test
// gives it while it answers, as commands that reach this thread during the wait would.
class TFakeMainProcess {
 public:
  TFakeMainProcess();
  ~TFakeMainProcess();

  transport::TtsCustomDispatcher& Dispatcher() { return FDispatcher; }

  // Null: the request is handled and left as it came (no result).
  std::function<void(TkwmAddMetroAccount&)> OnAddAccount;
  std::function<void(TkwmMetroUnlockMessage&)> OnUnlock;
  int AddAccountRequests = 0;
  int UnlockRequests = 0;
  // What the last request carried: its login (add-account) or its deciphered password.
  std::u16string LastLogin;
  std::u16string LastPassword;

 private:
  void ehAddAccount(TkwmAddMetroAccount& AMessage);
  void ehUnlock(TkwmMetroUnlockMessage& AMessage);

  transport::test::TMemoryListener FListener;
  transport::test::TMemoryDispatcher FDispatcher{FListener};
};

// This process's agent as far as the layer sees it: a listener that keeps every fill.
class TFakeAgent {
 public:
  TFakeAgent();
  ~TFakeAgent();

  // What the layer calls for each fill.
  TOwnProcessDispatcherFactory Factory();

  struct TFill {
    std::u16string ID, Link, Name, Login, Password;
    bool AutoSubmit = false;
  };
  std::vector<TFill> Fills;
  int DispatchersMade = 0;

 private:
  void ehFill(TkwmFill& AMessage);

  transport::test::TMemoryListener FListener;
};

}  // namespace kw::metro_ui::test
