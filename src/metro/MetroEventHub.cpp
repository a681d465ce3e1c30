#include "metro/MetroEventHub.h"

#include "metro/AutomationHelpers.h"
#include "metro/FocusedForm.h"
#include "trace/MetroTrace.h"
#include "util/ScopeExit.h"

namespace kw::metro {

TMetro::TMetro(std::shared_ptr<TAutomation> AUIAutomation, const TCacheRequest& AUIAutomationCacheRequest,
               std::shared_ptr<TMetroEventQueue> AEvents, TAgentCommands* ACommands, uint32_t AOwnProcessId)
    : FAuthFormList(AUIAutomation),
      FUIAutomation(std::move(AUIAutomation)),
      FUIAutomationCacheRequest(AUIAutomationCacheRequest),
      FCommands(ACommands),
      FEvents(std::move(AEvents)),
      FOwnProcessId(AOwnProcessId) {}

TMetro::~TMetro() = default;

void TMetro::ProcessEvents() {
  while (!FEvents->Stopping()) {
    std::optional<TMetroEvent> event = FEvents->Take();
    if (!event) return;
    try {
      if (event->Kind == TMetroEvent::TKind::FocusChanged) {
        HandleFocusChangedEvent(event->Sender);
      } else {
        DoSubmitInvoked(event->Submit);
      }
    } catch (...) {
      trace::TraceCurrentException();
    }
  }
}

void TMetro::HandleFocusChangedEvent(const TElement& ASender) {
  // The sender arrives with what the focus handler's registration asked to be cached.
  TCachedReader reader(*FUIAutomation, &FSessionCache);
  reader.Adopt(ASender, FUIAutomationCacheRequest);
  // The agent's own dialogs are never examined, and moving into them is no leaving a form.
  const auto processId = ReadInt(reader, ASender, TPropertyId::ProcessId);
  if (processId && static_cast<uint32_t>(*processId) == FOwnProcessId) return;

  std::shared_ptr<IMetroAuthForm> added;
  {
    KW_METRO_BRACKET(bracket, u"HandleFocusChangedEvent >> ", u"HandleFocusChangedEvent << ");
    try {
      TCheckedForm checked;
      if (!FMetroStyleAppsFiltered || IsMetroStyleApps(reader, ASender)) {
        LogElementInfo(reader, ASender, u"Focused element: ");
        checked = CheckFocusedElement(reader, FAnalizator, FAuthFormList, FUIAutomation, ASender,
                                      FEvents->SubmitHandler(), FEvents);
      }
      if (checked.AuthForm && checked.IsNew) {
        FAuthFormList.AddAuthForm(checked.AuthForm);
        added = checked.AuthForm;
      }
      const std::u16string id = checked.AuthForm ? checked.AuthForm->GetID() : std::u16string();
      if (checked.AuthForm) {
        KW_METRO_TRACE(u"LastAuthFormID: %1, AuthForm.GetID: %2", FLastAuthFormID, id);
      } else {
        KW_METRO_TRACE(u"AuthForm = nil");
      }
      if (!checked.AuthForm || id != FLastAuthFormID) DoAuthFormLostFocus(checked.AuthForm);
      if (IsPasswordControl(reader, ASender)) DoPasswordControlSelected(checked.AuthForm);
    } catch (...) {
      trace::TraceCurrentException();
    }
  }
  // Announced after the closing line, once the form is in the list.
  if (added) DoAuthFormDetected(*added);
}

void TMetro::DoAuthFormDetected(IMetroAuthForm& AAuthForm) {
  if (FOnAuthFormDetected) {
    FOnAuthFormDetected(AAuthForm.GetID(), AAuthForm.GetLink(), AAuthForm.GetName(),
                        AAuthForm.GetPasswordControlRect());
  }
}

void TMetro::DoAuthFormLostFocus(const std::shared_ptr<IMetroAuthForm>& ANewForm) {
  std::u16string newID = ANewForm ? ANewForm->GetID() : std::u16string();
  if (auto last = FAuthFormList.FindAuthForm(FLastAuthFormID)) {
    // The form's password box may announce itself again on its next visit.
    last->SetChooseLoginIfPasswordControlSelected(true);
    if (FOnAuthFormLostFocus) FOnAuthFormLostFocus(FLastAuthFormID, newID);
  }
  FLastAuthFormID = std::move(newID);
}

void TMetro::DoPasswordControlSelected(const std::shared_ptr<IMetroAuthForm>& AAuthForm) {
  if (!AAuthForm || !AAuthForm->GetChooseLoginIfPasswordControlSelected()) return;
  AAuthForm->SetChooseLoginIfPasswordControlSelected(false);
  if (FOnPasswordControlSelected) {
    FOnPasswordControlSelected(AAuthForm->GetID(), AAuthForm->GetLink(), AAuthForm->GetName(),
                               AAuthForm->GetPasswordControlRect());
  }
}

void TMetro::DoSubmitInvoked(const TMetroSubmit& ASubmit) {
  if (FOnSubmitInvoked)
    FOnSubmitInvoked(ASubmit.ID, ASubmit.Link, ASubmit.Name, ASubmit.Login, ASubmit.Password);
}

void TMetro::UpdateAuthForms() {
  // Only this thread changes the list, so the index walks a list that holds still.
  for (int index = 0; index < FAuthFormList.Count();) {
    const auto form = FAuthFormList.GetAuthForms(index);
    if (!form) break;
    if (form->GetState().Contains(fsRefreshing)) RefreshAuthForm(form);
    if (form->GetState().Contains(fsDeleting)) {
      FAuthFormList.RemoveAuthForm(form);
      form->Unsubscribe();
      continue;
    }
    if (form->GetState().Contains(fsSubscribing) && !form->Subscribe(FUIAutomationCacheRequest)) {
      // A window that went before its handlers were registered never says it closed: a form
      // whose element can no longer be read is analysed again, which drops it.
      const TElement element = form->GetFormElement();
      if (!element || !element->GetCurrentPropertyValue(TPropertyId::ProcessId)) form->MarkRefreshing();
    }
    ++index;
  }
}

bool TMetro::IsLastAuthForm(IMetroAuthForm& AAuthForm) {
  return FAuthFormList.FindAuthForm(FLastAuthFormID).get() == &AAuthForm;
}

bool TMetro::RefreshAuthForm(const std::shared_ptr<IMetroAuthForm>& AAuthForm) {
  bool result = false;
  // A form that no longer stands goes, also when the analysis failed with an error; only the
  // form that has the focus takes the focus along (another form's dialogs stay open).
  auto drop = ScopeExit([&]() noexcept {
    if (result) return;
    try {
      if (FOnAuthFormDropped) FOnAuthFormDropped(AAuthForm->GetID());
      if (IsLastAuthForm(*AAuthForm)) DoAuthFormLostFocus(nullptr);
    } catch (...) {
      trace::TraceCurrentException();
    }
    AAuthForm->MarkDeleting();
  });
  TCachedReader reader(*FUIAutomation, &FSessionCache);
  TAnalysis analysis;
  result = FAnalizator.Analyze(reader, AAuthForm->GetFormElement(), analysis);
  if (result) {
    result = AAuthForm->Init(analysis.Name, analysis.Link, analysis.RootControl, analysis.Login,
                             analysis.Password);
    if (result) AAuthForm->SetScope(analysis.Scope);
    // The main process is told about the form again.
    if (result) DoAuthFormDetected(*AAuthForm);
  }
  return result;
}

void TMetro::UnsubscribeAll() {
  for (int index = 0; index < FAuthFormList.Count(); ++index) {
    if (const auto form = FAuthFormList.GetAuthForms(index)) form->Unsubscribe();
  }
}

}  // namespace kw::metro
