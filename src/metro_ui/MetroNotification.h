#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "metro_ui/AccountRecords.h"
#include "metro_ui/AgentForms.h"
#include "metro_ui/MetroMessages.h"
#include "transport/TransportListener.h"
#include "transport/TransportSystem.h"
#include "util/Exceptions.h"
#include "util/RegisteredSingleton.h"
#include "util/Types.h"

namespace kw::metro_ui {

class EMetroNotification : public Exception {
 public:
  using Exception::Exception;
};

// Makes a dispatcher to this process's agent; one is made for each fill and freed after it.
using TOwnProcessDispatcherFactory = std::function<std::unique_ptr<transport::TtsCustomDispatcher>()>;

// The notification layer's decisions that do not depend on how the user is asked: the main
// process's four commands arrive here, and the user's answers leave from here, to the main
// process (the two requests) or to this process's agent (the fills). How the user is asked
// is a subclass's. Main thread only; nothing is locked.
class TMetroNotification {
 public:
  TMetroNotification() = default;
  virtual ~TMetroNotification();
  TMetroNotification(const TMetroNotification&) = delete;
  TMetroNotification& operator=(const TMetroNotification&) = delete;

  bool AddNewAccount(TAddMetroAccountMode AMode, std::u16string_view AFormID, std::u16string_view ALink,
                     std::u16string_view AName, std::u16string_view ALogin, std::u16string_view APassword);
  // Uses ALoginID when the account has it, the account's AutoSubmitLoginID when it has a
  // single login, and asks the user otherwise. With the agent's forms set, the login is used
  // without asking only when the command answers a report of the form (TAgentForms);
  // otherwise the user is asked.
  bool ChooseLogin(std::u16string_view AFormID, const TMetroAccount& AAccount, const TRect& AControlRect,
                   std::u16string_view ALoginID);
  // Focus left the form AOldFormID for ANewFormID (empty: for no detected form).
  bool CloseGUI(std::u16string_view AOldFormID, std::u16string_view ANewFormID);
  // Opens the master-password dialog unless the user closed it since the last command that
  // asked for a login or an account; closes it for false.
  bool ShowMasterPasswordDialog(bool AShow);

  // The main process, where the two requests go; not owned, outlives the layer. Null: every
  // request fails.
  void SetMainProcess(transport::TtsCustomDispatcher* AMainProcess) { FMainProcess = AMainProcess; }
  // This process's agent, where the fills go, and this process's identifier. Unset: a fill
  // goes nowhere.
  void SetOwnProcess(TOwnProcessDispatcherFactory ACreateDispatcher, uint32_t AProcessId) {
    FCreateOwnProcessDispatcher = std::move(ACreateDispatcher);
    FOwnProcessId = AProcessId;
  }
  // What the agent notes of its forms: the reports the main process may still answer, the
  // forms gone. Unset: every choose-login command is taken as an answer, and no form as gone.
  void SetAgentForms(std::shared_ptr<TAgentForms> AForms) { FAgentForms = std::move(AForms); }
  // Subscribes the handlers of the four commands on AListener, which must outlive the
  // subscription: TkwmChooseLogin, TkwmMetroFormLostFocusNotifyEvent, TkwmAddMetroAccount,
  // TkwmMetroUnlockRequestMessage, in this order. Unsubscribes from an earlier listener first.
  void SubscribeCommands(transport::TtsCustomListener& AListener);
  void UnsubscribeCommands();

 protected:
  // Null when unset.
  TAgentForms* AgentForms() const { return FAgentForms.get(); }

  virtual bool DoAddNewAccount(TAddMetroAccountMode AMode, std::u16string_view AFormID,
                               std::u16string_view ALink, std::u16string_view AName,
                               std::u16string_view ALogin, std::u16string_view APassword) = 0;
  virtual bool ShowChooseLoginDialog(std::u16string_view AFormID, const TMetroAccount& AAccount,
                                     const TRect& AControlRect) = 0;
  virtual bool DoCloseGUI(std::u16string_view AOldFormID, std::u16string_view ANewFormID) = 0;
  virtual bool DoShowMasterPasswordDialog() = 0;
  virtual bool DoCloseMasterPasswordDialog() = 0;

  // Has the agent fill AFormID with the account's login ALoginID, and submit it.
  void ChooseLoginNotify(std::u16string_view AFormID, const TMetroAccount& AAccount,
                         std::u16string_view ALoginID);
  // The two requests: each waits up to 13 s for the main process's reply while this thread
  // goes on dispatching its window messages. No reply, or one that leaves the result
  // untouched, is a failure (arFail, aprFatalError) with an empty error text.
  void SendAddMetroAccount(std::u16string_view AFormID, std::u16string_view ALink, std::u16string_view AName,
                           std::u16string_view ALogin, std::u16string_view APassword,
                           TAddMetroAccountResult& AResult, std::u16string& AErrorString);
  void SendMetroUnlock(std::u16string_view APassword, TMetroApplyPasswordResult& AResult,
                       std::u16string& AErrorString);

  bool FMustOpenMasterPasswordDialog = true;

 private:
  void HandleChooseLogin(TkwmChooseLogin& AMessage);
  void HandleMetroFormLostFocus(TkwmMetroFormLostFocusNotifyEvent& AMessage);
  void HandleAddMetroAccount(TkwmAddMetroAccount& AMessage);
  void HandleMetroUnlockRequest(TkwmMetroUnlockRequestMessage& AMessage);

  transport::TtsCustomDispatcher* FMainProcess = nullptr;
  TOwnProcessDispatcherFactory FCreateOwnProcessDispatcher;
  uint32_t FOwnProcessId = 0;
  std::shared_ptr<TAgentForms> FAgentForms;
  transport::TtsCustomListener* FListener = nullptr;
};

using TMetroNotificationClass = std::unique_ptr<TMetroNotification> (*)();

// Names the class of the process-wide notification object, as the program does at start-up.
void SetMetroNotificationClass(TMetroNotificationClass AClass);
// The process-wide notification object, made on first use; raises EMetroNotification with
// "MetroNotification class not specified" when no class is named.
TMetroNotification& MetroNotification();
// Frees the object, as program end does; the next MetroNotification() makes a new one.
void FreeMetroNotification();

}  // namespace kw::metro_ui
