#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "metro/ElementReader.h"

namespace kw::metro {

// The first half of an analysis: the form's root, its single enabled password box, and the
// Name and Link by which the main process knows the application or site.
struct TFormInfo {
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
  // True exactly when a Link was found.
  bool GetFormInfo(TElementReader& AReader, const TElement& AElement, TFormInfo& AInfo);
  // Whether AElement belongs to the form whose root is of process ARootProcessId: it is of
  // that process, or of one that process started (hosted web content runs in such a process).
  bool IsFormProcess(TElementReader& AReader, uint32_t ARootProcessId, const TElement& AElement);

 private:
  TElement FindPasswordElement(TElementReader& AReader, const TElement& AContainer, size_t& ACount);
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
