#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "metro/MetroEventHub.h"
#include "metro_ui/AgentForms.h"
#include "transport/TransportSystem.h"
#include "util/Types.h"

namespace kw::metro {

// The agent's handlers of the hub's four events: each turns its event into one one-way
// message. Three go to the main process; the lost-focus message goes to this process's own
// main thread, whose routing closes the dialogs opened for the form. Keeps no state; a
// message the main process cannot take is lost, and detection goes on. With the agent's forms
// given (TAgentForms), each report of a form that reaches the main process notes the form
// there as awaiting its answer, the focus leaving a form forgets that, and a form dropped is
// noted as gone.
class TAgentReporting {
 public:
  // Either dispatcher may be null: its messages are then not sent. APublishProcessId, when
  // set, makes this process's identifier known to the main process before each report of a
  // form, so that the main process can bring the agent's dialogs forward.
  TAgentReporting(transport::TtsCustomDispatcher* AMainProcess, transport::TtsCustomDispatcher* AOwnProcess,
                  std::function<void()> APublishProcessId,
                  std::shared_ptr<metro_ui::TAgentForms> AAgentForms = nullptr);

  // Sets the hub's events to the handlers below.
  void Attach(TMetro& AMetro);

  void AuthFormDetected(std::u16string_view AFormID, std::u16string_view ALink, std::u16string_view AName,
                        const TRect& APasswordControlRect);
  void ehPasswordControlSelected(std::u16string_view AFormID, std::u16string_view ALink,
                                 std::u16string_view AName, const TRect& APasswordControlRect);
  void ehSubmitInvoked(std::u16string_view AID, std::u16string_view ALink, std::u16string_view AName,
                       std::u16string_view ALogin, std::u16string_view APassword);
  void AuthFormLostFocus(std::u16string_view AOldAuthFormID, std::u16string_view ANewAuthFormID);
  // Sends nothing: the form is noted as gone.
  void AuthFormDropped(std::u16string_view AFormID);

 private:
  void TryToFillAccountInfo(std::u16string_view AFormID, std::u16string_view ALink, std::u16string_view AName,
                            const TRect& APasswordControlRect, bool AShowChooseLoginDialogOnly);

  transport::TtsCustomDispatcher* FMainProcess;
  transport::TtsCustomDispatcher* FOwnProcess;
  std::function<void()> FPublishProcessId;
  std::shared_ptr<metro_ui::TAgentForms> FAgentForms;
};

}  // namespace kw::metro
