#include "transport/win32/ProcessExchangeRecords.h"

#include <atomic>

#include "util/Exceptions.h"
#include "util/FileLocations.h"
#include "util/win32/HandleValue.h"

namespace kw::transport {

namespace {

// Set and cleared on the main thread while no other thread runs; read from any thread in
// between.
std::atomic<TExchangeRecords*> CurrentRecords{nullptr};

template <class TSection, class... TArgs>
std::unique_ptr<TSection> OpenSection(TArgs&&... AArgs) {
  try {
    return std::make_unique<TSection>(std::forward<TArgs>(AArgs)...);
  } catch (const EOSError&) {
    return nullptr;
  }
}

uint32_t OwnProcessID() { return static_cast<uint32_t>(::GetCurrentProcessId()); }

}  // namespace

TExchangeRecords::TExchangeRecords()
    : TExchangeRecords(TCaptionButtonInfoMappedObject::SectionName,
                       TkwAutofillInfoMappedObject::SectionName) {}

TExchangeRecords::TExchangeRecords(std::u16string_view ACaptionButtonName,
                                   std::u16string_view AAutofillName) {
  if (CurrentRecords.load()) throw Exception(u"The exchange records are open already");
  FCaptionButton = OpenSection<TCaptionButtonInfoMappedObject>(ACaptionButtonName);
  FAutofill = OpenSection<TkwAutofillInfoMappedObject>(AAutofillName);
  if (IsInternetExplorerFileName(ExecutablePath())) {
    FInternetExplorerToolbar = OpenSection<TInternetExplorerToolbarMappedObject>(OwnProcessID());
  }
  CurrentRecords = this;
}

TExchangeRecords::~TExchangeRecords() {
  CurrentRecords = nullptr;
  if (FCaptionButton && FCaptionButton->Info().dwTileAgentPID() == OwnProcessID()) {
    FCaptionButton->Info().SetdwTileAgentPID(0);
  }
}

TExchangeRecords* TExchangeRecords::Current() { return CurrentRecords.load(); }

bool IsInternetExplorerFileName(std::u16string_view AModuleFileName) {
  return ModuleFileNameIs(AModuleFileName, u"iexplore.exe");
}

TMainProcessDestination ReadMainProcessDestination() {
  const TExchangeRecords* records = TExchangeRecords::Current();
  if (!records || !records->CaptionButton()) return {};
  const TCaptionButtonInfo info = records->CaptionButton()->Info();
  return {WindowFromUInt32(info.hMainWindow()), info.dwPID()};
}

void PublishTileAgentPID() {
  const TExchangeRecords* records = TExchangeRecords::Current();
  if (records && records->CaptionButton()) records->CaptionButton()->Info().SetdwTileAgentPID(OwnProcessID());
}

bool IsVirtualKeyboardShowed() {
  const TExchangeRecords* records = TExchangeRecords::Current();
  return records && records->Autofill() && records->Autofill()->Info().VirtualKeyboardState().IsShowed();
}

}  // namespace kw::transport
