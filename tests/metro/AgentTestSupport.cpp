#include "metro/AgentTestSupport.h"

#include <chrono>

#include "metro/AutomationHelpers.h"
#include "metro_ui/MetroMessages.h"

namespace kw::metro::test {

using metro_ui::TkwmFill;
using metro_ui::TkwmMetroFormLostFocusNotifyEvent;
using metro_ui::TkwmMetroInvokedEvent;
using metro_ui::TkwmTryToFillAccountInfo;

std::u16string Brief(const TReport& AReport) {
  if (AReport.Class == TkwmTryToFillAccountInfo::ClassName) {
    return (AReport.ShowChooseLoginDialogOnly ? u"PasswordSelected " : u"Detected ") + AReport.ID;
  }
  if (AReport.Class == TkwmMetroInvokedEvent::ClassName) {
    return u"Submitted " + AReport.ID + u" " + AReport.Login + u":" + AReport.Password;
  }
  if (AReport.Class == TkwmMetroFormLostFocusNotifyEvent::ClassName) {
    return u"LostFocus " + AReport.OldAuthFormID + u" -> " + AReport.NewAuthFormID;
  }
  return AReport.Class;
}

TPeers::TPeers() {
  metro_ui::RegisterMetroMessages();
  FMainProcess.Subscribe<TkwmTryToFillAccountInfo>(
      transport::TtsMsgReceivedEvent::Bind<&TPeers::ehTryToFillAccountInfo>(this));
  FMainProcess.Subscribe<TkwmMetroInvokedEvent>(
      transport::TtsMsgReceivedEvent::Bind<&TPeers::ehMetroInvokedEvent>(this));
  FOwnProcess.Subscribe<TkwmMetroFormLostFocusNotifyEvent>(
      transport::TtsMsgReceivedEvent::Bind<&TPeers::ehFormLostFocus>(this));
  // As the general form does at start-up: what nobody handles waits for the agent.
  FOwnProcess.SetQueueEnabled(true);
}

TPeers::~TPeers() {
  FMainProcess.UnsubscribeAll();
  FOwnProcess.UnsubscribeAll();
}

void TPeers::PublishProcessId() {
  std::lock_guard guard(FLock);
  ++FPublished;
}

int TPeers::Published() {
  std::lock_guard guard(FLock);
  return FPublished;
}

void TPeers::Record(TReport AReport) {
  {
    std::lock_guard guard(FLock);
    AReport.Published = FPublished;
    FReports.push_back(std::move(AReport));
  }
  FReceived.notify_all();
}

void TPeers::ehTryToFillAccountInfo(transport::TtsCustomMessage& AMessage) {
  auto& message = static_cast<TkwmTryToFillAccountInfo&>(AMessage);
  TReport report;
  report.Class = message.GetClassName();
  report.ID = message.ID();
  report.Link = message.Link();
  report.Name = message.Name();
  report.Rect = message.ControlRect();
  report.ShowChooseLoginDialogOnly = message.ShowChooseLoginDialogOnly();
  Record(std::move(report));
}

void TPeers::ehMetroInvokedEvent(transport::TtsCustomMessage& AMessage) {
  auto& message = static_cast<TkwmMetroInvokedEvent&>(AMessage);
  TReport report;
  report.Class = message.GetClassName();
  report.ID = message.ID();
  report.Link = message.Link();
  report.Name = message.Name();
  report.Login = message.Login();
  report.Password = message.Password();
  Record(std::move(report));
}

void TPeers::ehFormLostFocus(transport::TtsCustomMessage& AMessage) {
  auto& message = static_cast<TkwmMetroFormLostFocusNotifyEvent&>(AMessage);
  TReport report;
  report.Class = message.GetClassName();
  report.OldAuthFormID = message.OldAuthFormID();
  report.NewAuthFormID = message.NewAuthFormID();
  Record(std::move(report));
}

std::vector<TReport> TPeers::Reports() {
  std::lock_guard guard(FLock);
  return FReports;
}

std::vector<std::u16string> TPeers::Briefs() {
  std::vector<std::u16string> briefs;
  for (const TReport& report : Reports()) briefs.push_back(Brief(report));
  return briefs;
}

bool TPeers::WaitForReports(size_t ACount) {
  std::unique_lock guard(FLock);
  return FReceived.wait_for(guard, std::chrono::seconds(30), [&] { return FReports.size() >= ACount; });
}

void TPeers::QueueFill(std::u16string_view AID, std::u16string_view ALink, std::u16string_view ALogin,
                       std::u16string_view APassword, bool AAutoSubmit) {
  TkwmFill fill;
  fill.SetID(AID);
  fill.SetLink(ALink);
  fill.SetLogin(ALogin);
  fill.SetPassword(APassword);
  fill.SetAutoSubmit(AAutoSubmit);
  FFills.Dispatch(&fill);
}

bool TPeers::FillQueued() { return FOwnProcess.IsMessageQueued(transport::MessageClassOf<TkwmFill>()); }

std::u16string FormID(TSimDesktop& ADesktop, std::string_view AKey) {
  auto session = ADesktop.CreateAutomation();
  TLiveReader reader(*session);
  return GetRuntimeIdString(reader, ADesktop.Element(*session, AKey));
}

}  // namespace kw::metro::test
