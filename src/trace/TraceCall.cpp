#include "trace/TraceCall.h"

#include "trace/TraceSystem.h"

namespace kw::trace {

TtsTraceSource* CallSiteSource(std::u16string_view AName) noexcept {
  try {
    return &TraceSource(AName);
  } catch (...) {
    // Without a source the call site stays silent.
    return nullptr;
  }
}

TTraceBracket::TTraceBracket(TtsTraceSource* ASource, int32_t AEventID, std::u16string_view AOpening,
                             std::u16string_view AClosing) noexcept
    : FSource(ASource), FEventID(AEventID), FClosing(AClosing) {
  if (FSource && FSource->Enabled()) FSource->Trace(etInfo, FEventID, AOpening);
}

TTraceBracket::~TTraceBracket() {
  if (!FClosed) Close(FClosing);
}

void TTraceBracket::Close(std::u16string_view AMessage, std::initializer_list<TTraceArg> AArgs) noexcept {
  FClosed = true;
  if (FSource && FSource->Enabled()) FSource->Trace(etInfo, FEventID, AMessage, AArgs);
}

}  // namespace kw::trace
