#pragma once

#include <memory>

#include "metro/MetroAnalyzator.h"
#include "metro/MetroAuthForm.h"
#include "metro/MetroAuthFormList.h"

// The hub's look at a focused element: whether it lies in a Metro-style window, whether it
// is a password box, and which detected form it belongs to or which new one it makes. Each
// event reads the desktop through a reader of its own.
namespace kw::metro {

// A window that stays on top and can be neither maximised nor minimised.
bool IsMetroStyleApps(TElementReader& AReader, const TElement& AElement);
bool IsPasswordControl(TElementReader& AReader, const TElement& AElement);

// The known form whose root holds AElement; a form whose password box is no longer the one
// found is marked for analysis again, and still returned.
std::shared_ptr<IMetroAuthForm> FindAuthFormByElement(TElementReader& AReader, TMetroAnalyzator& AAnalyzator,
                                                      TMetroAuthFormList& AList, const TElement& AElement);

struct TCheckedForm {
  std::shared_ptr<IMetroAuthForm> AuthForm;
  // Made for this element, not yet in the list.
  bool IsNew = false;
};
// The known form of AElement, or a new one from a successful analysis whose Init succeeded
// (a form that could not be initialised is never added nor announced). A new form's submits
// go to AOnSubmitInvoked, whose object AHandlerOwner (when given) keeps alive.
TCheckedForm CheckFocusedElement(TElementReader& AReader, TMetroAnalyzator& AAnalyzator,
                                 TMetroAuthFormList& AList, const std::shared_ptr<TAutomation>& AUIAutomation,
                                 const TElement& AElement, const TMetroSubmitInvokedEvent& AOnSubmitInvoked,
                                 std::shared_ptr<void> AHandlerOwner = nullptr);

}  // namespace kw::metro
