#include "metro_ui/win32/WindowDialogs.h"

#include <windows.h>

#include <iterator>

#include "metro_ui/win32/AddAccountDialog.h"
#include "metro_ui/win32/ChooseLoginDialog.h"
#include "metro_ui/win32/MasterPasswordDialog.h"
#include "util/ScopeExit.h"
#include "util/SecureZero.h"

namespace kw::metro_ui {

// What every dialog's part shares with its owner: the part can be cut off from its window.
class TWindowDialogPart {
 public:
  virtual ~TWindowDialogPart() = default;
  // The window raises nothing more into this part.
  virtual void Detach() noexcept = 0;
};

namespace {

// One dialog behind the layer's interface. The part lives exactly as long as the dialog does
// for the layer: it tells the layer's OnDestroy when the window's end is settled and then
// goes, and the window finishes on its own.
template <class TInterface, class TForm>
class TWindowDialog : public TInterface, public TWindowDialogPart {
 public:
  TWindowDialog(TMetroWindowDialogs& AOwner, TForm& AForm) : FOwner(AOwner), FForm(AForm) {
    FForm.SetOnEnded(TDialogNotifyEvent::Bind<&TWindowDialog::ehEnded>(this));
  }

  // The part may be gone once Free returns: nothing may follow it here.
  void Release() override { FForm.Free(); }
  void SetOnDestroy(typename TInterface::TDestroyEvent AEvent) override { FOnDestroy = AEvent; }
  void Detach() noexcept override {
    FForm.SetOnEnded({});
    DetachEvents();
  }

 protected:
  TForm& Form() const { return FForm; }
  // The dialog's own events, which the part passes on.
  virtual void DetachEvents() noexcept = 0;

 private:
  void ehEnded(TMetroDialog&) {
    Detach();
    // The part goes once the layer knows, also when its handler fails.
    const auto forget = ScopeExit([this]() noexcept { FOwner.Forget(*this); });
    if (FOnDestroy) FOnDestroy(*this);
  }

  TMetroWindowDialogs& FOwner;
  TForm& FForm;
  typename TInterface::TDestroyEvent FOnDestroy;
};

class TWindowAddAccountDialog final : public TWindowDialog<IMetroAddAccountDialog, TfrmMetroAddAccount> {
 public:
  using TWindowDialog::TWindowDialog;

  void SetFields(const TAddAccountFields& AFields) override {
    TfrmMetroAddAccount& form = Form();
    form.SetMode(AFields.Mode);
    form.SetFormID(AFields.FormID);
    form.SetFormName(AFields.FormName);
    form.SetLink(AFields.Link);
    form.SetLogin(AFields.Login);
    form.SetPassword(AFields.Password);
  }
  TAddAccountFields Fields() const override {
    const TfrmMetroAddAccount& form = Form();
    TAddAccountFields fields;
    fields.Mode = form.Mode();
    fields.FormID = form.FormID();
    fields.FormName = form.FormName();
    fields.Link = form.Link();
    fields.Login = form.Login();
    std::u16string password = form.Password();
    const auto wipe = ClearOnExit(password);
    fields.Password = password;
    return fields;
  }
  void SetOnAddAccount(TAddAccountEvent AEvent) override {
    FOnAddAccount = AEvent;
    Form().SetOnAddAccount(
        AEvent ? metro_ui::TAddAccountEvent::Bind<&TWindowAddAccountDialog::ehAddAccount>(this)
               : metro_ui::TAddAccountEvent());
  }
  void Show() override { Form().Show(); }

 protected:
  void DetachEvents() noexcept override { Form().SetOnAddAccount({}); }

 private:
  void ehAddAccount(const TfrmMetroAddAccount&, TAddMetroAccountResult& AResult,
                    std::u16string& AErrorString) {
    FOnAddAccount(*this, AResult, AErrorString);
  }

  TAddAccountEvent FOnAddAccount;
};

class TWindowChooseLoginDialog final : public TWindowDialog<IMetroChooseLoginDialog, TfrmMetroChooseLogin> {
 public:
  using TWindowDialog::TWindowDialog;

  void SetFormID(std::u16string_view AFormID) override { Form().SetFormID(AFormID); }
  std::u16string FormID() const override { return Form().FormID(); }
  void SetAccount(const TMetroAccount& AAccount) override { Form().SetAccount(AAccount); }
  // The dialog's event has the layer's form: it is bound as it comes.
  void SetOnLoginSelected(TLoginSelectedEvent AEvent) override { Form().SetOnLoginSelected(AEvent); }
  void Show(const TRect& AControlRect) override { Form().Show(AControlRect); }

 protected:
  void DetachEvents() noexcept override { Form().SetOnLoginSelected({}); }
};

class TWindowMasterPasswordDialog final
    : public TWindowDialog<IMetroMasterPasswordDialog, TfrmMetroMasterPasswordDialog> {
 public:
  using TWindowDialog::TWindowDialog;

  // The dialog's event has the layer's form: it is bound as it comes.
  void SetOnEnterMasterPassword(TEnterMasterPasswordEvent AEvent) override {
    Form().SetOnEnterMasterPassword(AEvent);
  }
  void SetOnUserClosedDialog(TNotifyEvent AEvent) override {
    FOnUserClosedDialog = AEvent;
    Form().SetOnUserClosedDialog(
        AEvent ? TDialogNotifyEvent::Bind<&TWindowMasterPasswordDialog::ehUserClosedDialog>(this)
               : TDialogNotifyEvent());
  }
  void Show() override { Form().Show(); }

 protected:
  void DetachEvents() noexcept override {
    Form().SetOnEnterMasterPassword({});
    Form().SetOnUserClosedDialog({});
  }

 private:
  void ehUserClosedDialog(TMetroDialog&) { FOnUserClosedDialog(*this); }

  TNotifyEvent FOnUserClosedDialog;
};

}  // namespace

TMetroWindowDialogs::TMetroWindowDialogs() = default;

TMetroWindowDialogs::~TMetroWindowDialogs() {
  for (const auto& part : FParts) part->Detach();
}

template <class TPart, class TForm>
TPart& TMetroWindowDialogs::Make() {
  TForm* form = TForm::Create();
  try {
    FParts.emplace_back();
    auto part = std::make_unique<TPart>(*this, *form);
    TPart& made = *part;
    FParts.back() = std::move(part);
    return made;
  } catch (...) {
    if (!FParts.empty() && !FParts.back()) FParts.pop_back();
    form->Free();
    throw;
  }
}

IMetroAddAccountDialog& TMetroWindowDialogs::CreateAddAccountDialog() {
  return Make<TWindowAddAccountDialog, TfrmMetroAddAccount>();
}

IMetroChooseLoginDialog& TMetroWindowDialogs::CreateChooseLoginDialog() {
  return Make<TWindowChooseLoginDialog, TfrmMetroChooseLogin>();
}

IMetroMasterPasswordDialog& TMetroWindowDialogs::CreateMasterPasswordDialog() {
  return Make<TWindowMasterPasswordDialog, TfrmMetroMasterPasswordDialog>();
}

std::u16string TMetroWindowDialogs::ForegroundWindowClassName() {
  const HWND window = ::GetForegroundWindow();
  if (!window) return {};
  wchar_t name[256];
  const int length = ::GetClassNameW(window, name, static_cast<int>(std::size(name)));
  if (length <= 0) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(name), static_cast<size_t>(length));
}

void TMetroWindowDialogs::Forget(TWindowDialogPart& APart) noexcept {
  FParts.remove_if([&](const std::unique_ptr<TWindowDialogPart>& AEach) { return AEach.get() == &APart; });
}

}  // namespace kw::metro_ui
