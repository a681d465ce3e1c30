#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "metro/ElementReader.h"

namespace kw::metro {

// Where a detected form's boxes were found: the window that holds the form, and the element
// in which the analysis found both boxes. Null members when they are not known.
struct TFormScope {
  TElement Window;
  TElement Container;
};

// A detected form as a later look at its window may use it.
struct TKnownForm {
  TFormScope Scope;
  TElement Password;
};

// The first half of an analysis: the form's root, its single enabled password box, and the
// Name and Link by which the main process knows the application or site.
struct TFormInfo {
  // The window that holds the form; the root itself unless the form is web content.
  TElement Window;
  TElement RootControl;
  TElement PasswordControl;
  std::u16string Name;
  // The executable's path or the page's address; no Link, no form.
  std::u16string Link;
  // The process the root, the password box and the login box belong to.
  uint32_t ProcessId = 0;
};

struct TAnalysis {
  std::u16string Name;
  std::u16string Link;
  TElement RootControl;
  TElement Login;
  TElement Password;
  TFormScope Scope;
};

// Decides whether an element lies in a login form: a root (the application's top-level
// window, or a browser engine's page element) holding exactly one enabled password box and
// an edit box that belongs to it as its login box, the boxes of the root's process or of one
// it started. Keeps no state: any thread may analyse, each with the reader of its own event.
class TMetroAnalyzator {
 public:
  static constexpr int32_t NeighbourDistance = 100;

  // All outputs are emptied first. False when there is no form.
  bool Analyze(TElementReader& AReader, const TElement& AElement, TAnalysis& AAnalysis);
  // True exactly when a Link was found. AKnown are the forms detected so far: in the window of
  // exactly one of them the search for the password box looks into that form's container
  // first, and the window's search is left out while the container holds that form's
  // password box alone, so that a focus change in a known form costs the same on a large
  // page as on a small one. The window is searched as ever when the focused element is
  // another password box.
  bool GetFormInfo(TElementReader& AReader, const TElement& AElement, TFormInfo& AInfo,
                   std::span<const TKnownForm> AKnown = {});
  // Whether AElement belongs to the form whose root is of process ARootProcessId: it is of
  // that process, or of one that process started (hosted web content runs in such a process).
  bool IsFormProcess(TElementReader& AReader, uint32_t ARootProcessId, const TElement& AElement);

 private:
  // AKnown, when it has a container, is searched first, and alone when it holds just its
  // password box.
  TElement FindPasswordElement(TElementReader& AReader, const TElement& AContainer, size_t& ACount,
                               const TKnownForm* AKnown = nullptr);
  // The known form of AWindow whose container may stand for the window's search; null when
  // none may.
  const TKnownForm* KnownFormOf(TElementReader& AReader, const TElement& AElement, const TElement& AWindow,
                                std::span<const TKnownForm> AKnown);
  TElement FindLoginControl(TElementReader& AReader, const TElement& AContainer, const TElement& APassword,
                            uint32_t AProcessId);
  TElement ChooseLoginControl(TElementReader& AReader, const TElement& APassword,
                              const TElementArray& ACandidates);
  struct TNeighbours {
    TElement Up;
    TElement Left;
    TElement Bottom;
    TElement Right;
  };
  TNeighbours FindNeighbourControls(TElementReader& AReader, const TElementArray& AList,
                                    const TElement& APassword, int32_t ADistance);
  TElement FindControlByKeyword(TElementReader& AReader, const TElementArray& ACandidates,
                                std::u16string_view AKeyword);
  bool TrySearchFormControls(TElementReader& AReader, const TElement& AContainer, uint32_t AProcessId,
                             TElement& APassword, TElement& ALogin);
  bool IsInternetExplorerServer(TElementReader& AReader, const TElement& APassword, TFormInfo& AInfo);
  bool IsMozilla(TElementReader& AReader, const TElement& APassword, TFormInfo& AInfo);
  std::u16string GetProcessFileName(TElementReader& AReader, const TElement& ARoot, uint32_t AProcessId);
};

}  // namespace kw::metro
