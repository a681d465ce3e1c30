#pragma once

#include <memory>

#include "metro/AutomationHelpers.h"
#include "metro/FocusedForm.h"

namespace kw::metro::test {

struct TFocusPass {
  std::shared_ptr<IMetroAuthForm> Form;
  bool IsNew = false;
  bool IsPassword = false;
};

// What the hub reads of the desktop on one focus change, in its order, without raising its
// events: the sender's process, the Metro-style test, the focused element's line, the form
// lookup or analysis, the password test, and the password box's rectangle for each event
// that carries it. Used to count what a focus change costs.
inline TFocusPass RunFocusPass(TElementReader& AReader, TMetroAnalyzator& AAnalyzator,
                               TMetroAuthFormList& AList, const std::shared_ptr<TAutomation>& AUIAutomation,
                               const TElement& ASender) {
  TFocusPass pass;
  ReadInt(AReader, ASender, TPropertyId::ProcessId);
  if (!IsMetroStyleApps(AReader, ASender)) return pass;
  LogElementInfo(AReader, ASender, u"Focused element: ");
  const TCheckedForm checked = CheckFocusedElement(AReader, AAnalyzator, AList, AUIAutomation, ASender, {});
  pass.Form = checked.AuthForm;
  pass.IsNew = checked.IsNew;
  if (pass.Form && pass.IsNew) AList.AddAuthForm(pass.Form);
  if (pass.Form) pass.Form->GetID();
  pass.IsPassword = IsPasswordControl(AReader, ASender);
  if (pass.Form && pass.IsPassword && pass.Form->GetChooseLoginIfPasswordControlSelected()) {
    pass.Form->SetChooseLoginIfPasswordControlSelected(false);
    pass.Form->GetPasswordControlRect();
  }
  if (pass.Form && pass.IsNew) pass.Form->GetPasswordControlRect();
  return pass;
}

}  // namespace kw::metro::test
