#include "trace/TraceLineFormat.h"

#include "properties/ValueProperties.h"
#include "trace/TraceObject.h"
#include "trace/TraceText.h"
#include "util/DateTimeFormat.h"
#include "util/PlatformServices.h"

namespace kw::trace {

namespace {

constexpr std::u16string_view TimeStampFormat = u"dd.mm.yyyy hh:nn:ss.zzz";

}  // namespace

std::u16string_view TTraceLineFormatter::Format(const TTraceObject& ATraceObject) {
  const properties::TkwProperties& arguments = ATraceObject.Arguments();
  const auto count = static_cast<size_t>(arguments.Count());
  if (FArgTexts.size() < count) FArgTexts.resize(count);
  FArgs.clear();
  for (size_t i = 0; i < count; ++i) {
    const properties::TkwCustomProperty& arg = *arguments.GetPropertyByIndex(static_cast<int32_t>(i));
    // A text shows as itself: it is used where it lies.
    if (const auto* text = dynamic_cast<const properties::TkwStringProperty*>(&arg)) {
      FArgs.push_back(text->Value());
    } else {
      FArgTexts[i] = arg.AsString();
      FArgs.push_back(FArgTexts[i]);
    }
  }
  if (FLine.capacity() > KeptLineCapacity) {
    std::u16string().swap(FLine);
  } else {
    FLine.clear();
  }
  AppendDateTime(FLine, TimeStampFormat, ATraceObject.TimeStamp(), platform::UserFormatSettings());
  // With no activity open this is the thread's identifier, a text too short to allocate.
  AppendTraceLineFields(FLine, ATraceObject.SourceName(), ATraceObject.ActivityID(), ATraceObject.EventType(),
                        ATraceObject.EventID());
  AppendFilledArguments(FLine, ATraceObject.Message(), FArgs);
  return FLine;
}

}  // namespace kw::trace
