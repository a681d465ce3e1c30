// The hub's fill commands: the login the user chose in this process's dialog, given to the
// agent's commands by the main thread, is written into the form by the agent thread.
#include "metro/AutomationHelpers.h"
#include "metro/MetroEventHub.h"
#include "metro_ui/MetroMessages.h"
#include "trace/MetroTrace.h"
#include "util/TextConversion.h"

namespace kw::metro {

void TMetro::ProcessQueuedMessages() {
  if (!FCommands) return;
  // The commands are one-way: nobody waits for their outcome. One that fails costs no other.
  for (const auto& fill : FCommands->TakeFills()) {
    try {
      FillAuthForm(fill->ID(), fill->Link(), fill->Login(), fill->AutoSubmit(), fill->Password());
    } catch (...) {
      trace::TraceCurrentException();
    }
  }
}

bool TMetro::FillAuthForm(std::u16string_view AFormID, std::u16string_view ALink, std::u16string_view ALogin,
                          bool AAutoSubmit, std::u16string_view APassword) {
  bool result = false;
  const auto form = FAuthFormList.FindAuthForm(AFormID);
  if (form && AuthFormStands(*form, ALink)) {
    result = form->SetValues(ALogin, APassword);
    if (result && AAutoSubmit) form->Submit(true);
  }
  KW_METRO_TRACE(u"FillAuthForm: FormID: %1, Link: [%2], Result: %3", AFormID, ALink, result);
  return result;
}

bool TMetro::AuthFormStands(IMetroAuthForm& AAuthForm, std::u16string_view ALink) {
  // The account was chosen for the Link the main process was told; a Link in another letter
  // case names the same executable or site.
  if (!SameText(AAuthForm.GetLink(), ALink)) return false;
  const TMetroAuthFormStates state = AAuthForm.GetState();
  if (state.Contains(fsRefreshing) || state.Contains(fsDeleting)) return false;
  // Read anew: since the form was detected its page may have gone elsewhere, a second
  // password box may have appeared, or another process's content may have taken the place
  // of the boxes. The root must still hold exactly its password box, of the root's process,
  // under the same Link.
  TCachedReader reader(*FUIAutomation, &FSessionCache);
  const TElement root = AAuthForm.GetFormElement();
  TFormInfo info;
  if (!FAnalizator.GetFormInfo(reader, root, info)) return false;
  if (!SameElements(reader, info.PasswordControl, AAuthForm.GetPasswordElement())) return false;
  if (TrimFormText(info.Link) != AAuthForm.GetLink()) return false;
  // The login box was an ordinary edit box of the form's processes when it was detected; one
  // that has become a password box (a page reusing its boxes for another step) or belongs to
  // a process that has nothing to do with the form is no longer the form's login box.
  const TElement login = AAuthForm.GetLoginElement();
  return ReadBool(reader, login, TPropertyId::IsPassword) == false &&
         FAnalizator.IsFormProcess(reader, info.ProcessId, login);
}

}  // namespace kw::metro
