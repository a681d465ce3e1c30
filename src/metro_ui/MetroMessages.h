#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "metro_ui/AccountRecords.h"
#include "transport/TransportProperties.h"
#include "transport/TransportSystem.h"
#include "util/Types.h"

// The messages of the Metro feature: the agent's reports to the main process, the main
// process's commands, the requests the dialogs send and the two messages between this
// process's threads. Each message's state is its property list; the class name and the
// property names and kinds are the wire contract with the main process. As for every
// message, only properties changed after construction travel, and an untouched one arrives
// with the receiver's default.
namespace kw::metro_ui {

// Unscoped, as the values carry the type's prefix. Each travels as its ordinal in a DWORD
// property; a reader takes the stored value's low byte as the ordinal.
enum TAddMetroAccountMode : uint8_t { amAddAccount = 0, amAddLogin = 1, amChangePassword = 2 };
enum TAddMetroAccountResult : uint8_t { arOk = 0, arFail = 1, arAccessDenied = 2 };
enum TMetroApplyPasswordResult : uint8_t { aprOk = 0, aprError = 1, aprFatalError = 2 };

// The base of the Metro messages, a class of its own beside the catalog's base of the same
// name: one-way unless a class says otherwise, and a request's sender waits up to 13 s for
// the reply while its thread goes on processing window messages.
class TkwmCustomMessage : public transport::TtsCustomMessage {
 public:
  transport::TtsDispatchMethod DispatchMethod() const override {
    return transport::TtsDispatchMethod::tdmPost;
  }
  bool SendNonBlocking() const override { return true; }
  uint32_t SendTimeout() const override { return 13000; }
};

// From the main process: open (ShowDialog true) or close the master-password dialog.
// ShowDialog is set by the constructor, so it always travels.
class TkwmMetroUnlockRequestMessage final : public TkwmCustomMessage {
 public:
  static constexpr std::u16string_view ClassName = u"TkwmMetroUnlockRequestMessage";
  TkwmMetroUnlockRequestMessage();
  std::u16string_view GetClassName() const override { return ClassName; }

  bool ShowDialog() const { return FShowDialog->Value(); }
  void SetShowDialog(bool AValue) { FShowDialog->SetValue(AValue); }

 private:
  transport::TtsBooleanProperty* FShowDialog;
};

// A request to the main process: the master password the user entered, enciphered with the
// shared cipher password; the reply carries the result and an error text.
class TkwmMetroUnlockMessage final : public TkwmCustomMessage {
 public:
  static constexpr std::u16string_view ClassName = u"TkwmMetroUnlockMessage";
  TkwmMetroUnlockMessage();
  std::u16string_view GetClassName() const override { return ClassName; }
  transport::TtsDispatchMethod DispatchMethod() const override {
    return transport::TtsDispatchMethod::tdmSend;
  }
  // Enciphered with a password built into both programs, so anyone with either program can
  // decipher it: a secret all the same.
  bool CarriesSecrets() const override { return true; }

  // The clear text, deciphered on each read (the caller wipes it) and enciphered on each
  // write. Both raise security::EkwSecurity when no default cipher can be made.
  std::u16string Password() const;
  void SetPassword(std::u16string_view AValue);
  // A stored value whose low byte is no ordinal reads as aprError.
  TMetroApplyPasswordResult ApplyPasswordResult() const;
  void SetApplyPasswordResult(TMetroApplyPasswordResult AValue) { FApplyPasswordResult->SetValue(AValue); }
  const std::u16string& ErrorString() const { return FErrorString->Value(); }
  void SetErrorString(std::u16string_view AValue) { FErrorString->SetValue(AValue); }

 private:
  transport::TtsStringProperty* FPassword;
  transport::TtsDWORDProperty* FApplyPasswordResult;
  transport::TtsStringProperty* FErrorString;
};

// Between this process's threads: focus left a detected form. NewAuthFormID is empty when
// focus is on no detected form.
class TkwmMetroFormLostFocusNotifyEvent final : public TkwmCustomMessage {
 public:
  static constexpr std::u16string_view ClassName = u"TkwmMetroFormLostFocusNotifyEvent";
  TkwmMetroFormLostFocusNotifyEvent();
  std::u16string_view GetClassName() const override { return ClassName; }

  const std::u16string& OldAuthFormID() const { return FOldAuthFormID->Value(); }
  void SetOldAuthFormID(std::u16string_view AValue) { FOldAuthFormID->SetValue(AValue); }
  const std::u16string& NewAuthFormID() const { return FNewAuthFormID->Value(); }
  void SetNewAuthFormID(std::u16string_view AValue) { FNewAuthFormID->SetValue(AValue); }

 private:
  transport::TtsStringProperty* FOldAuthFormID;
  transport::TtsStringProperty* FNewAuthFormID;
};

// What every message about one detected login form carries: the form's identifier, the
// link of its application and the name detection gave it. Never sent as such.
class TkwmMetroNotifyEvent : public TkwmCustomMessage {
 public:
  TkwmMetroNotifyEvent();

  const std::u16string& ID() const { return FID->Value(); }
  void SetID(std::u16string_view AValue) { FID->SetValue(AValue); }
  const std::u16string& Link() const { return FLink->Value(); }
  void SetLink(std::u16string_view AValue) { FLink->SetValue(AValue); }
  const std::u16string& Name() const { return FName->Value(); }
  void SetName(std::u16string_view AValue) { FName->SetValue(AValue); }

 private:
  transport::TtsStringProperty* FID;
  transport::TtsStringProperty* FLink;
  transport::TtsStringProperty* FName;
};

// Adds the screen rectangle of the form's password box. Never sent as such.
class TkwmMetroNotifyEventWithRect : public TkwmMetroNotifyEvent {
 public:
  TkwmMetroNotifyEventWithRect();

  const TRect& ControlRect() const { return FControlRect->Value(); }
  void SetControlRect(const TRect& AValue) { FControlRect->SetValue(AValue); }

 private:
  transport::TtsRectProperty* FControlRect;
};

// To the main process: a login form was detected (ShowChooseLoginDialogOnly false) or its
// password box was selected (true).
class TkwmTryToFillAccountInfo final : public TkwmMetroNotifyEventWithRect {
 public:
  static constexpr std::u16string_view ClassName = u"TkwmTryToFillAccountInfo";
  TkwmTryToFillAccountInfo();
  std::u16string_view GetClassName() const override { return ClassName; }

  bool ShowChooseLoginDialogOnly() const { return FShowChooseLoginDialogOnly->Value(); }
  void SetShowChooseLoginDialogOnly(bool AValue) { FShowChooseLoginDialogOnly->SetValue(AValue); }

 private:
  transport::TtsBooleanProperty* FShowChooseLoginDialogOnly;
};

// From the main process: let the user choose one of the account's logins for the form, or
// use LoginID directly when it is not empty.
class TkwmChooseLogin final : public TkwmMetroNotifyEventWithRect {
 public:
  static constexpr std::u16string_view ClassName = u"TkwmChooseLogin";
  TkwmChooseLogin();
  ~TkwmChooseLogin() override;
  std::u16string_view GetClassName() const override { return ClassName; }
  // The account's logins with their passwords.
  bool CarriesSecrets() const override { return true; }

  // The account the "Account" record holds, decoded on the first read and kept, owned by
  // the message (a caller that keeps it longer takes a Clone). A record that does not
  // decode raises its read error and nothing is kept, so every read tries again.
  const TMetroAccount& Account();
  // Replaces the record with AAccount's, or empties it for null, and drops the decoded
  // account.
  void SetAccount(const TMetroAccount* AAccount);
  const std::u16string& LoginID() const { return FLoginID->Value(); }
  void SetLoginID(std::u16string_view AValue) { FLoginID->SetValue(AValue); }

 private:
  transport::TtsStreamProperty* FAccountRecord;
  transport::TtsStringProperty* FLoginID;
  std::unique_ptr<TMetroAccount> FAccount;
};

// To the main process: the user submitted a detected form with these credentials.
class TkwmMetroInvokedEvent : public TkwmMetroNotifyEvent {
 public:
  static constexpr std::u16string_view ClassName = u"TkwmMetroInvokedEvent";
  TkwmMetroInvokedEvent();
  std::u16string_view GetClassName() const override { return ClassName; }
  // Login and password in clear, here and in every subclass.
  bool CarriesSecrets() const override { return true; }

  const std::u16string& Login() const { return FLogin->Value(); }
  void SetLogin(std::u16string_view AValue) { FLogin->SetValue(AValue); }
  // In clear text, as typed or to be filled.
  const std::u16string& Password() const { return FPassword->Value(); }
  void SetPassword(std::u16string_view AValue) { FPassword->SetValue(AValue); }

 private:
  transport::TtsStringProperty* FLogin;
  transport::TtsStringProperty* FPassword;
};

// From the main process as a command (a mode and values to prefill the add-account
// dialog); to it as a request when the user saves, whose reply carries the result and an
// error text.
class TkwmAddMetroAccount final : public TkwmMetroInvokedEvent {
 public:
  static constexpr std::u16string_view ClassName = u"TkwmAddMetroAccount";
  TkwmAddMetroAccount();
  std::u16string_view GetClassName() const override { return ClassName; }
  transport::TtsDispatchMethod DispatchMethod() const override {
    return transport::TtsDispatchMethod::tdmSend;
  }

  // Empty, with a trace line, when the stored value's low byte is no ordinal: the command
  // is then to be ignored.
  std::optional<TAddMetroAccountMode> AddMetroAccountMode() const;
  void SetAddMetroAccountMode(TAddMetroAccountMode AValue) { FAddMetroAccountMode->SetValue(AValue); }
  // A stored value whose low byte is no ordinal reads as arFail.
  TAddMetroAccountResult AddMetroAccountResult() const;
  void SetAddMetroAccountResult(TAddMetroAccountResult AValue) { FAddMetroAccountResult->SetValue(AValue); }
  const std::u16string& AddMetroAccountErrorString() const { return FAddMetroAccountErrorString->Value(); }
  void SetAddMetroAccountErrorString(std::u16string_view AValue) {
    FAddMetroAccountErrorString->SetValue(AValue);
  }

 private:
  transport::TtsDWORDProperty* FAddMetroAccountMode;
  transport::TtsDWORDProperty* FAddMetroAccountResult;
  transport::TtsStringProperty* FAddMetroAccountErrorString;
};

// Between this process's threads: fill the form with the chosen login. Name stays
// untouched and so does not travel.
class TkwmFill final : public TkwmMetroInvokedEvent {
 public:
  static constexpr std::u16string_view ClassName = u"TkwmFill";
  TkwmFill();
  std::u16string_view GetClassName() const override { return ClassName; }

  bool AutoSubmit() const { return FAutoSubmit->Value(); }
  void SetAutoSubmit(bool AValue) { FAutoSubmit->SetValue(AValue); }

 private:
  transport::TtsBooleanProperty* FAutoSubmit;
};

// Registers the eight classes that travel with the transport's message registry, as the
// program's start-up does, in this order: TkwmTryToFillAccountInfo, TkwmMetroInvokedEvent,
// TkwmChooseLogin, TkwmMetroFormLostFocusNotifyEvent, TkwmFill, TkwmAddMetroAccount,
// TkwmMetroUnlockRequestMessage, TkwmMetroUnlockMessage. Registering again changes nothing.
void RegisterMetroMessages();

}  // namespace kw::metro_ui
