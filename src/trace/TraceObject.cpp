#include "trace/TraceObject.h"

#include <typeinfo>
#include <vector>

#include "properties/StreamProperty.h"
#include "trace/TraceText.h"
#include "util/PlatformServices.h"
#include "util/TextConversion.h"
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

namespace {

// Sets AProperty to AText masked with AProfile; only a text that holds the profile folder
// is copied first.
void SetMasked(TkwStringProperty& AProperty, std::u16string_view AText, std::u16string_view AProfile) {
  if (AProfile.empty() || FindText(AText, AProfile) == std::u16string_view::npos) {
    AProperty.SetValue(AText);
  } else {
    AProperty.SetValue(MaskProfile(AText, AProfile));
  }
}

}  // namespace

void TTraceObject::SetMaskedMessage(std::u16string_view AValue, std::u16string_view AProfile) {
  SetMasked(FMessage, AValue, AProfile);
}

size_t TTraceObject::TextCapacity() const {
  size_t capacity = FMessage.Value().capacity();
  const auto count = [&](const TkwCustomProperty& AProperty) {
    if (const auto* text = dynamic_cast<const TkwStringProperty*>(&AProperty)) {
      capacity += text->Value().capacity();
    } else if (const auto* ansi = dynamic_cast<const TkwAnsiStringProperty*>(&AProperty)) {
      capacity += ansi->Value().capacity();
    }
  };
  for (const auto& arg : FArgs) count(*arg);
  for (const auto& spare : FSpareArgs) count(*spare);
  return capacity;
}

template <class TProperty>
TProperty& TTraceObject::AddArgument(std::u16string_view AName) {
  for (auto spare = FSpareArgs.begin(); spare != FSpareArgs.end(); ++spare) {
    const TkwCustomProperty& candidate = **spare;
    if (typeid(candidate) != typeid(TProperty)) continue;
    std::unique_ptr<TkwCustomProperty> property = std::move(*spare);
    FSpareArgs.erase(spare);
    property->SetName(AName);
    return static_cast<TProperty&>(*FArgs.Add(std::move(property)));
  }
  return FArgs.AddNew<TProperty>(AName);
}

void TTraceObject::SetArguments(std::initializer_list<TTraceArg> AArgs, std::u16string_view AProfile) {
  using TKind = TTraceArg::TKind;
  FArgs.ExtractAll(FSpareArgs);
  // A stream's copy is wiped as its property goes: it is not kept for later.
  std::erase_if(FSpareArgs, [](const std::unique_ptr<TkwCustomProperty>& ASpare) {
    const TkwCustomProperty& spare = *ASpare;
    return typeid(spare) == typeid(TkwStreamProperty);
  });
  std::u16string name;
  int64_t index = 0;
  for (const TTraceArg& arg : AArgs) {
    name.clear();
    AppendInt(name, index++);
    switch (arg.Kind()) {
      case TKind::Integer:
        AddArgument<TkwIntegerProperty>(name).SetValue(static_cast<int32_t>(arg.Integer()));
        break;
      case TKind::Boolean: AddArgument<TkwBooleanProperty>(name).SetValue(arg.Integer() != 0); break;
      case TKind::Char: AddArgument<TkwAnsiCharProperty>(name).SetValue(static_cast<char>(arg.Integer())); break;
      case TKind::Extended: AddArgument<TkwExtendedProperty>(name).SetValue(arg.Extended()); break;
      case TKind::ShortString:
      case TKind::AnsiString: AddArgument<TkwAnsiStringProperty>(name).SetValue(arg.AnsiText()); break;
      case TKind::PChar: {
        const std::string_view text = arg.AnsiText();
        AddArgument<TkwAnsiCharProperty>(name).SetValue(text.empty() ? '\0' : text[0]);
        break;
      }
      case TKind::Object:
        if (TStream* stream = arg.Stream()) {
          // The caller's stream is where it was afterwards.
          const int64_t position = stream->Position();
          AddArgument<TkwStreamProperty>(name).Value().LoadFromStream(*stream);
          stream->SetPosition(position);
        }
        break;
      case TKind::WideChar:
        AddArgument<TkwCharProperty>(name).SetValue(static_cast<char16_t>(arg.Integer()));
        break;
      case TKind::PWideChar: {
        const std::u16string_view text = arg.Text();
        AddArgument<TkwCharProperty>(name).SetValue(text.empty() ? u'\0' : text[0]);
        break;
      }
      case TKind::Currency: AddArgument<TkwCurrencyProperty>(name).SetValue(TCurrency{arg.Integer()}); break;
      case TKind::WideString:
      case TKind::String: SetMasked(AddArgument<TkwStringProperty>(name), arg.Text(), AProfile); break;
      case TKind::Int64: AddArgument<TkwInt64Property>(name).SetValue(arg.Integer()); break;
      case TKind::Pointer:
      case TKind::Class:
      case TKind::Variant:
      case TKind::Interface: break;
    }
  }
}

}  // namespace kw::trace
