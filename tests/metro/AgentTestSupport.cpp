#include "metro/AgentTestSupport.h"

#include <chrono>

#include "metro/AutomationHelpers.h"
#include "metro_ui/MetroMessages.h"
#include "util/Exceptions.h"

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
      transport::TtsMessageEvent<TkwmTryToFillAccountInfo>::Bind<&TPeers::ehTryToFillAccountInfo>(this));
  FMainProcess.Subscribe<TkwmMetroInvokedEvent>(
      transport::TtsMessageEvent<TkwmMetroInvokedEvent>::Bind<&TPeers::ehMetroInvokedEvent>(this));
  FOwnProcess.Subscribe<TkwmMetroFormLostFocusNotifyEvent>(
      transport::TtsMessageEvent<TkwmMetroFormLostFocusNotifyEvent>::Bind<&TPeers::ehFormLostFocus>(this));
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

void TPeers::ehTryToFillAccountInfo(TkwmTryToFillAccountInfo& AMessage) {
  TReport report;
  report.Class = AMessage.GetClassName();
  report.ID = AMessage.ID();
  report.Link = AMessage.Link();
  report.Name = AMessage.Name();
  report.Rect = AMessage.ControlRect();
  report.ShowChooseLoginDialogOnly = AMessage.ShowChooseLoginDialogOnly();
  Record(std::move(report));
}

void TPeers::ehMetroInvokedEvent(TkwmMetroInvokedEvent& AMessage) {
  TReport report;
  report.Class = AMessage.GetClassName();
  report.ID = AMessage.ID();
  report.Link = AMessage.Link();
  report.Name = AMessage.Name();
  report.Login = AMessage.Login();
  report.Password = AMessage.Password();
  Record(std::move(report));
}

void TPeers::ehFormLostFocus(TkwmMetroFormLostFocusNotifyEvent& AMessage) {
  TReport report;
  report.Class = AMessage.GetClassName();
  report.OldAuthFormID = AMessage.OldAuthFormID();
  report.NewAuthFormID = AMessage.NewAuthFormID();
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
  TAgentCommandDispatcher(FCommands).Dispatch(&fill);
}

bool TPeers::FillQueued() { return FCommands->Count() > 0; }

namespace {

bool Consume(int& AFailures) {
  if (AFailures == 0) return false;
  if (AFailures > 0) --AFailures;
  return true;
}

}  // namespace

bool TSimBackend::JoinApartment() {
  std::lock_guard guard(FLog->Lock);
  FLog->Changed.notify_all();
  if (Consume(FLog->FailJoins)) return false;
  ++FLog->Joined;
  FLog->AgentThread = std::this_thread::get_id();
  return true;
}

void TSimBackend::LeaveApartment() {
  if (FLog->OnLeave) FLog->OnLeave();
  std::lock_guard guard(FLog->Lock);
  ++FLog->Left;
  FLog->SessionAliveWhenLeft = !FLog->Session.expired();
  FLog->Changed.notify_all();
}

std::shared_ptr<TAutomation> TSimBackend::CreateAutomationSession() {
  std::lock_guard guard(FLog->Lock);
  FLog->Changed.notify_all();
  ++FLog->SessionsAsked;
  if (FLog->Joined == FLog->Left) FLog->AskedOutsideTheApartment = true;
  if (Consume(FLog->RaiseSessions)) throw Exception(u"no session today");
  if (Consume(FLog->FailSessions)) return nullptr;
  // The desktop's session behind a handle of its own, which notes the thread it ends on. The
  // deleter lets go of the log at once: the log's weak reference keeps the deleter itself.
  auto inner = FDesktop.CreateAutomation();
  TAutomation* const raw = inner.get();
  std::shared_ptr<TAutomation> session(raw, [inner, log = FLog](TAutomation*) mutable {
    {
      std::lock_guard ended(log->Lock);
      log->SessionEndThread = std::this_thread::get_id();
      ++log->SessionsEnded;
      log->Changed.notify_all();
    }
    log.reset();
    inner.reset();
  });
  FLog->Session = session;
  return session;
}

std::u16string FormID(TSimDesktop& ADesktop, std::string_view AKey) {
  auto session = ADesktop.CreateAutomation();
  TLiveReader reader(*session);
  return GetRuntimeIdString(reader, ADesktop.Element(*session, AKey));
}

}  // namespace kw::metro::test
