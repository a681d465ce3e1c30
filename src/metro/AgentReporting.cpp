#include "metro/AgentReporting.h"

#include "trace/MetroTrace.h"
#include "metro_ui/MetroMessages.h"

namespace kw::metro {

namespace {

// A one-way dispatch: an error on the way is traced and goes no further, so that the event
// that caused it is handled to its end. True when the message went.
bool Post(transport::TtsCustomDispatcher* ADispatcher, transport::TtsCustomMessage& AMessage) noexcept {
  if (!ADispatcher) return false;
  try {
    return ADispatcher->Dispatch(&AMessage);
  } catch (...) {
    trace::TraceCurrentException();
    return false;
  }
}

}  // namespace

TAgentReporting::TAgentReporting(transport::TtsCustomDispatcher* AMainProcess,
                                 transport::TtsCustomDispatcher* AOwnProcess,
                                 std::function<void()> APublishProcessId,
                                 std::shared_ptr<metro_ui::TAgentForms> AAgentForms)
    : FMainProcess(AMainProcess),
      FOwnProcess(AOwnProcess),
      FPublishProcessId(std::move(APublishProcessId)),
      FAgentForms(std::move(AAgentForms)) {}

void TAgentReporting::Attach(TMetro& AMetro) {
  AMetro.SetOnAuthFormDetected(TMetroNotifyEvent::Bind<&TAgentReporting::AuthFormDetected>(this));
  AMetro.SetOnAuthFormLostFocus(TMetroFormNotifyEvent::Bind<&TAgentReporting::AuthFormLostFocus>(this));
  AMetro.SetOnPasswordControlSelected(
      TMetroNotifyEvent::Bind<&TAgentReporting::ehPasswordControlSelected>(this));
  AMetro.SetOnSubmitInvoked(TMetroInvokedEvent::Bind<&TAgentReporting::ehSubmitInvoked>(this));
  AMetro.SetOnAuthFormDropped(TMetroFormDroppedEvent::Bind<&TAgentReporting::AuthFormDropped>(this));
}

void TAgentReporting::AuthFormDetected(std::u16string_view AFormID, std::u16string_view ALink,
                                       std::u16string_view AName, const TRect& APasswordControlRect) {
  KW_METRO_TRACE(u"---------- AuthFormDetected ----------");
  KW_METRO_TRACE(u"FormID: %1, Link: [%2]", AFormID, ALink);
  TryToFillAccountInfo(AFormID, ALink, AName, APasswordControlRect, false);
}

void TAgentReporting::ehPasswordControlSelected(std::u16string_view AFormID, std::u16string_view ALink,
                                                std::u16string_view AName,
                                                const TRect& APasswordControlRect) {
  KW_METRO_TRACE(u"---------- ehPasswordControlSelected ----------");
  KW_METRO_TRACE(u"FormID: %1, Link: [%2]", AFormID, ALink);
  TryToFillAccountInfo(AFormID, ALink, AName, APasswordControlRect, true);
}

void TAgentReporting::TryToFillAccountInfo(std::u16string_view AFormID, std::u16string_view ALink,
                                           std::u16string_view AName, const TRect& APasswordControlRect,
                                           bool AShowChooseLoginDialogOnly) {
  if (FPublishProcessId) {
    try {
      FPublishProcessId();
    } catch (...) {
      trace::TraceCurrentException();
    }
  }
  metro_ui::TkwmTryToFillAccountInfo message;
  message.SetID(AFormID);
  message.SetLink(ALink);
  message.SetName(AName);
  message.SetControlRect(APasswordControlRect);
  message.SetShowChooseLoginDialogOnly(AShowChooseLoginDialogOnly);
  // Noted before it goes, as the answer may come back before the dispatch returns; taken back
  // when the report did not reach the main process.
  if (FAgentForms) FAgentForms->NoteReported(AFormID);
  if (!Post(FMainProcess, message) && FAgentForms) FAgentForms->ForgetReport(AFormID);
}

void TAgentReporting::ehSubmitInvoked(std::u16string_view AID, std::u16string_view ALink,
                                      std::u16string_view AName, std::u16string_view ALogin,
                                      std::u16string_view APassword) {
  KW_METRO_TRACE(u" ---------- ehSubmitInvoked ---------- ");
  // Never the password.
  KW_METRO_TRACE(u"FormID: %1, Link: [%2], Login: [%3]", AID, ALink, ALogin);
  metro_ui::TkwmMetroInvokedEvent message;
  message.SetID(AID);
  message.SetLink(ALink);
  message.SetName(AName);
  message.SetLogin(ALogin);
  message.SetPassword(APassword);
  Post(FMainProcess, message);
}

void TAgentReporting::AuthFormLostFocus(std::u16string_view AOldAuthFormID,
                                        std::u16string_view ANewAuthFormID) {
  KW_METRO_TRACE(u" ---------- AuthFormLostFocus ---------- ");
  KW_METRO_TRACE(u"OLD: %1, NEW: %2", AOldAuthFormID, ANewAuthFormID);
  // Its reports are answered no more: a command for it now is nobody's answer.
  if (FAgentForms) FAgentForms->ForgetReport(AOldAuthFormID);
  metro_ui::TkwmMetroFormLostFocusNotifyEvent message;
  message.SetOldAuthFormID(AOldAuthFormID);
  message.SetNewAuthFormID(ANewAuthFormID);
  Post(FOwnProcess, message);
}

void TAgentReporting::AuthFormDropped(std::u16string_view AFormID) {
  // Before the lost-focus message that follows it goes: the main thread finds the form gone.
  if (FAgentForms) FAgentForms->NoteGone(AFormID);
}

}  // namespace kw::metro
