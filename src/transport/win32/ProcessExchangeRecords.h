#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "transport/win32/ExchangeRecordSections.h"

// The exchange records this process opens at start-up and the few things it does with
// them: learn where the main process is, publish the agent's process identifier, ask
// whether the virtual keyboard shows.
namespace kw::transport {

// The process's exchange records for as long as this object lives; one at a time. Opens
// the caption-button and autofill records without clearing them (whichever process comes
// first creates them zero-filled) and, only inside Internet Explorer, the process's toolbar
// record. A record whose section cannot be opened is left out, as if no process had one.
class TExchangeRecords {
 public:
  TExchangeRecords();
  // Clears the agent's process identifier from the caption-button record when it is still
  // this process's, so that the main process does not look for an agent that has ended.
  ~TExchangeRecords();
  TExchangeRecords(const TExchangeRecords&) = delete;
  TExchangeRecords& operator=(const TExchangeRecords&) = delete;

  // Null when left out.
  TCaptionButtonInfoMappedObject* CaptionButton() const { return FCaptionButton.get(); }
  TkwAutofillInfoMappedObject* Autofill() const { return FAutofill.get(); }
  TInternetExplorerToolbarMappedObject* InternetExplorerToolbar() const {
    return FInternetExplorerToolbar.get();
  }

  // The process's records; null before they are opened and after they are closed.
  static TExchangeRecords* Current();

 protected:
  // The sections of those names, for tests.
  TExchangeRecords(std::u16string_view ACaptionButtonName, std::u16string_view AAutofillName);

 private:
  std::unique_ptr<TCaptionButtonInfoMappedObject> FCaptionButton;
  std::unique_ptr<TkwAutofillInfoMappedObject> FAutofill;
  std::unique_ptr<TInternetExplorerToolbarMappedObject> FInternetExplorerToolbar;
};

// Whether the running program is Internet Explorer ("iexplore.exe", any letter case).
bool IsInternetExplorerFileName(std::u16string_view AModuleFileName);

// Where a dispatch to the main process goes, as the caption-button record says at the
// moment it is read; all zero without a record. Read afresh for every dispatch, so that a
// main process that starts, restarts or replaces its window is found by the next one.
struct TMainProcessDestination {
  HWND Window = nullptr;
  // What the main process wrote beside its window; a dispatcher that must be sure of the
  // window's process asks the system who owns the window instead.
  uint32_t ProcessID = 0;
};
TMainProcessDestination ReadMainProcessDestination();

// Writes this process's identifier into the caption-button record, in one store, when the
// record exists: how the main process finds the agent.
void PublishTileAgentPID();

// True when the autofill record exists and says that the virtual keyboard is shown.
bool IsVirtualKeyboardShowed();

}  // namespace kw::transport
