#include "metro/FocusedForm.h"

#include "metro/AutomationHelpers.h"
#include "trace/MetroTrace.h"

namespace kw::metro {

bool IsMetroStyleApps(TElementReader& AReader, const TElement& AElement) {
  const TElement window = FindParentByControlType(AReader, AElement, TControlTypeId::Window);
  if (!window) return false;
  auto pattern = AReader.GetPattern(window, TPatternId::Window);
  if (!pattern) return false;
  // Read in this order, each only while the ones before agree.
  const bool result = ValueAs<bool>(pattern->GetPropertyValue(TPropertyId::WindowIsTopmost)) == true &&
                      ValueAs<bool>(pattern->GetPropertyValue(TPropertyId::WindowCanMaximize)) == false &&
                      ValueAs<bool>(pattern->GetPropertyValue(TPropertyId::WindowCanMinimize)) == false;
  KW_METRO_TRACE(u"IsMetroStyleApps: %1", result);
  return result;
}

bool IsPasswordControl(TElementReader& AReader, const TElement& AElement) {
  return ReadBool(AReader, AElement, TPropertyId::IsPassword).value_or(false);
}

std::shared_ptr<IMetroAuthForm> FindAuthFormByElement(TElementReader& AReader, TMetroAnalyzator& AAnalyzator,
                                                      TMetroAuthFormList& AList, const TElement& AElement) {
  TFormInfo info;
  if (!AAnalyzator.GetFormInfo(AReader, AElement, info, AList.KnownForms())) {
    KW_METRO_TRACE(u"not Analizator.GetFormInfo");
    return nullptr;
  }
  auto form = AList.FindAuthForm(AReader, info.RootControl);
  if (form && !SameElements(AReader, form->GetPasswordElement(), info.PasswordControl))
    form->MarkRefreshing();
  return form;
}

TCheckedForm CheckFocusedElement(TElementReader& AReader, TMetroAnalyzator& AAnalyzator,
                                 TMetroAuthFormList& AList, const std::shared_ptr<TAutomation>& AUIAutomation,
                                 const TElement& AElement, const TMetroSubmitInvokedEvent& AOnSubmitInvoked,
                                 std::shared_ptr<void> AHandlerOwner) {
  if (auto known = FindAuthFormByElement(AReader, AAnalyzator, AList, AElement)) {
    KW_METRO_TRACE(u" --------------------------- IsChecked --------------------------- ");
    KW_METRO_TRACE(u"FormID: %1, Link: [%2]", known->GetID(), known->GetLink());
    return {known, false};
  }
  TAnalysis analysis;
  if (!AAnalyzator.Analyze(AReader, AElement, analysis)) {
    KW_METRO_TRACE(u"not Analizator.Analyze");
    return {};
  }
  auto form = TMetroAuthForm::Create(AUIAutomation, analysis.RootControl);
  form->SetOnSubmitInvoked(AOnSubmitInvoked, std::move(AHandlerOwner));
  if (!form->Init(analysis.Name, analysis.Link, analysis.RootControl, analysis.Login, analysis.Password)) {
    KW_METRO_TRACE(u"not AuthForm.Init");
    return {};
  }
  form->SetScope(analysis.Scope);
  return {form, true};
}

}  // namespace kw::metro
