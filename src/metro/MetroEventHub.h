#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "metro/AgentCommands.h"
#include "metro/CachedReader.h"
#include "metro/MetroAnalyzator.h"
#include "metro/MetroAuthFormList.h"
#include "metro/MetroEventQueue.h"
#include "util/MethodEvent.h"
#include "util/Types.h"

namespace kw::metro {

// ID, Link, Name, Login, Password.
using TMetroInvokedEvent = TMethodEvent<std::u16string_view, std::u16string_view, std::u16string_view,
                                        std::u16string_view, std::u16string_view>;
// FormID, Link, Name, PasswordControlRect.
using TMetroNotifyEvent =
    TMethodEvent<std::u16string_view, std::u16string_view, std::u16string_view, const TRect&>;
// OldAuthFormID, NewAuthFormID.
using TMetroFormNotifyEvent = TMethodEvent<std::u16string_view, std::u16string_view>;

// The centre of the detection: it follows the focus into Metro-style windows, finds the
// detected form an element belongs to or has the analyzer look for a new one, keeps the
// detected forms and which of them has the focus, and raises the four events the agent
// reports. It lives on the agent thread and is used by it alone: the platform's callbacks
// reach it through its event queue (ProcessEvents), the agent's pass through UpdateAuthForms
// and ProcessQueuedMessages. Its events are raised on the agent thread.
class TMetro {
 public:
  // ACommands holds the fill commands this process's notification layer gave; null for
  // none. AOwnProcessId is this process's identifier: its own dialogs are never examined.
  TMetro(std::shared_ptr<TAutomation> AUIAutomation, const TCacheRequest& AUIAutomationCacheRequest,
         std::shared_ptr<TMetroEventQueue> AEvents, TAgentCommands* ACommands, uint32_t AOwnProcessId);
  ~TMetro();
  TMetro(const TMetro&) = delete;
  TMetro& operator=(const TMetro&) = delete;

  void SetOnSubmitInvoked(TMetroInvokedEvent AEvent) { FOnSubmitInvoked = AEvent; }
  void SetOnPasswordControlSelected(TMetroNotifyEvent AEvent) { FOnPasswordControlSelected = AEvent; }
  void SetOnAuthFormDetected(TMetroNotifyEvent AEvent) { FOnAuthFormDetected = AEvent; }
  void SetOnAuthFormLostFocus(TMetroFormNotifyEvent AEvent) { FOnAuthFormLostFocus = AEvent; }
  // True: only elements in Metro-style windows are examined.
  bool MetroStyleAppsFiltered() const { return FMetroStyleAppsFiltered; }
  void SetMetroStyleAppsFiltered(bool AValue) { FMetroStyleAppsFiltered = AValue; }

  // Handles the queued events in the order they arrived; stops early once the agent is
  // asked to stop.
  void ProcessEvents();
  // Re-analyses the forms marked for it, drops those that no longer stand and registers the
  // handlers of those that still need them.
  void UpdateAuthForms();
  // Carries out every fill command given so far, oldest first.
  void ProcessQueuedMessages();
  // Writes into the form AFormID names only while it still stands as it was detected, and
  // for the Link it was detected with; false, with nothing written, otherwise.
  bool FillAuthForm(std::u16string_view AFormID, std::u16string_view ALink, std::u16string_view ALogin,
                    bool AAutoSubmit, std::u16string_view APassword);

  TMetroAuthFormList& AuthForms() { return FAuthFormList; }
  const std::u16string& LastAuthFormID() const { return FLastAuthFormID; }
  // Removes every form's registrations one by one, for a clean-up whose removal of all of
  // them at once failed; the forms then ignore events still under way.
  void UnsubscribeAll();

 private:
  void HandleFocusChangedEvent(const TElement& ASender);
  void DoAuthFormDetected(IMetroAuthForm& AAuthForm);
  void DoAuthFormLostFocus(const std::shared_ptr<IMetroAuthForm>& ANewForm);
  void DoPasswordControlSelected(const std::shared_ptr<IMetroAuthForm>& AAuthForm);
  void DoSubmitInvoked(const TMetroSubmit& ASubmit);
  bool RefreshAuthForm(const std::shared_ptr<IMetroAuthForm>& AAuthForm);
  // The form is still what it was when detected: see FillAuthForm.
  bool AuthFormStands(IMetroAuthForm& AAuthForm, std::u16string_view ALink);
  // Whether the form dropped now is the one with the focus.
  bool IsLastAuthForm(IMetroAuthForm& AAuthForm);

  TMetroAuthFormList FAuthFormList;
  const std::shared_ptr<TAutomation> FUIAutomation;
  const TCacheRequest FUIAutomationCacheRequest;
  TMetroAnalyzator FAnalizator;
  TMetroInvokedEvent FOnSubmitInvoked;
  TMetroNotifyEvent FOnPasswordControlSelected;
  TMetroNotifyEvent FOnAuthFormDetected;
  std::u16string FLastAuthFormID;
  TMetroFormNotifyEvent FOnAuthFormLostFocus;
  TAgentCommands* FCommands;
  bool FMetroStyleAppsFiltered = true;
  const std::shared_ptr<TMetroEventQueue> FEvents;
  const uint32_t FOwnProcessId;
  // The executables of the processes whose windows held forms, asked once per process.
  TSessionCache FSessionCache;
};

}  // namespace kw::metro
