#include "trace/TraceObject.h"

#include "properties/StreamProperty.h"
#include "trace/TraceText.h"
#include "util/PlatformServices.h"
#include "util/TextFormat.h"

namespace kw::trace {

// A trace object is a typed property list: its parts are the typed property kinds.
using namespace properties;

TTraceObject::TTraceObject()
    : TkwProperties(u"TraceObject"),
      FTimeStamp(AddNew<TkwDateTimeProperty>(u"TimeStamp")),
      FSourceName(AddNew<TkwStringProperty>(u"SourceName")),
      FEventType(AddNew<TkwIntegerProperty>(u"EventType")),
      FEventID(AddNew<TkwIntegerProperty>(u"EventID")),
      FActivityID(AddNew<TkwStringProperty>(u"ActivityID")),
      FMessage(AddNew<TkwStringProperty>(u"Message")),
      FArgs(AddNew<TkwProperties>(u"Args")) {}

std::u16string TTraceObject::ActivityID() const {
  if (!FActivityID.Value().empty()) return FActivityID.Value();
  return IntToStr(platform::CurrentThreadId());
}

void TTraceObject::SetArguments(std::initializer_list<TTraceArg> AArgs, std::u16string_view AProfile) {
  using TKind = TTraceArg::TKind;
  int64_t index = 0;
  for (const TTraceArg& arg : AArgs) {
    const std::u16string name = IntToStr(index++);
    switch (arg.Kind()) {
      case TKind::Integer:
        FArgs.AddNew<TkwIntegerProperty>(name).SetValue(static_cast<int32_t>(arg.Integer()));
        break;
      case TKind::Boolean: FArgs.AddNew<TkwBooleanProperty>(name).SetValue(arg.Integer() != 0); break;
      case TKind::Char: FArgs.AddNew<TkwAnsiCharProperty>(name).SetValue(static_cast<char>(arg.Integer())); break;
      case TKind::Extended: FArgs.AddNew<TkwExtendedProperty>(name).SetValue(arg.Extended()); break;
      case TKind::ShortString:
      case TKind::AnsiString: FArgs.AddNew<TkwAnsiStringProperty>(name).SetValue(arg.AnsiText()); break;
      case TKind::PChar: {
        const std::string_view text = arg.AnsiText();
        FArgs.AddNew<TkwAnsiCharProperty>(name).SetValue(text.empty() ? '\0' : text[0]);
        break;
      }
      case TKind::Object:
        if (TStream* stream = arg.Stream()) {
          // The caller's stream is where it was afterwards.
          const int64_t position = stream->Position();
          FArgs.AddNew<TkwStreamProperty>(name).Value().LoadFromStream(*stream);
          stream->SetPosition(position);
        }
        break;
      case TKind::WideChar:
        FArgs.AddNew<TkwCharProperty>(name).SetValue(static_cast<char16_t>(arg.Integer()));
        break;
      case TKind::PWideChar: {
        const std::u16string_view text = arg.Text();
        FArgs.AddNew<TkwCharProperty>(name).SetValue(text.empty() ? u'\0' : text[0]);
        break;
      }
      case TKind::Currency: FArgs.AddNew<TkwCurrencyProperty>(name).SetValue(TCurrency{arg.Integer()}); break;
      case TKind::WideString:
      case TKind::String: FArgs.AddNew<TkwStringProperty>(name).SetValue(MaskProfile(arg.Text(), AProfile)); break;
      case TKind::Int64: FArgs.AddNew<TkwInt64Property>(name).SetValue(arg.Integer()); break;
      case TKind::Pointer:
      case TKind::Class:
      case TKind::Variant:
      case TKind::Interface: break;
    }
  }
}

}  // namespace kw::trace
