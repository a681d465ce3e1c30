#include "trace/TraceLineFormat.h"

#include <vector>

#include "trace/TraceObject.h"
#include "trace/TraceText.h"
#include "util/DateTimeFormat.h"
#include "util/PlatformServices.h"

namespace kw::trace {

namespace {

constexpr std::u16string_view TimeStampFormat = u"dd.mm.yyyy hh:nn:ss.zzz";

}  // namespace

std::u16string FormatTraceObject(const TTraceObject& ATraceObject) {
  std::vector<std::u16string> args;
  args.reserve(ATraceObject.Arguments().Count());
  for (const auto& arg : ATraceObject.Arguments()) args.push_back(arg->AsString());
  std::u16string timeStamp;
  AppendDateTime(timeStamp, TimeStampFormat, ATraceObject.TimeStamp(), platform::UserFormatSettings());
  return FormatTraceLine(timeStamp, ATraceObject.SourceName(), ATraceObject.ActivityID(),
                         ATraceObject.EventType(), ATraceObject.EventID(),
                         FillArguments(ATraceObject.Message(), args));
}

}  // namespace kw::trace
