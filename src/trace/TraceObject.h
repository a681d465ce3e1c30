#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "properties/Properties.h"
#include "properties/ValueProperties.h"
#include "trace/TraceArgs.h"

namespace kw::trace {

// One traced event: a property list named "TraceObject" that always holds, in this order,
// TimeStamp, SourceName, EventType, EventID, ActivityID, Message and the argument list Args,
// so that it can be stored and read back whole.
class TTraceObject : public properties::TkwProperties {
 public:
  TTraceObject();

  TDateTime TimeStamp() const { return FTimeStamp.Value(); }
  void SetTimeStamp(TDateTime AValue) { FTimeStamp.SetValue(AValue); }
  const std::u16string& SourceName() const { return FSourceName.Value(); }
  void SetSourceName(std::u16string_view AValue) { FSourceName.SetValue(AValue); }
  int32_t EventType() const { return FEventType.Value(); }
  void SetEventType(int32_t AValue) { FEventType.SetValue(AValue); }
  int32_t EventID() const { return FEventID.Value(); }
  void SetEventID(int32_t AValue) { FEventID.SetValue(AValue); }
  // The activity path stored, or the calling thread's identifier in decimal when it is empty.
  std::u16string ActivityID() const;
  void SetActivityID(std::u16string_view AValue) { FActivityID.SetValue(AValue); }
  const std::u16string& Message() const { return FMessage.Value(); }
  void SetMessage(std::u16string_view AValue) { FMessage.SetValue(AValue); }
  // The message masked with AProfile (see MaskProfile).
  void SetMaskedMessage(std::u16string_view AValue, std::u16string_view AProfile);
  const properties::TkwProperties& Arguments() const { return FArgs; }

  // Replaces the arguments: one property per argument that converts, named by the
  // argument's position ("0", "1", ...); skipped kinds use up their position too. Texts are
  // masked with AProfile. The properties of the arguments replaced, streams' aside, are
  // kept and used again for later arguments of their kinds, so that an object traced again
  // and again stops allocating for its arguments.
  void SetArguments(std::initializer_list<TTraceArg> AArgs, std::u16string_view AProfile);

  // The characters the texts of the message and of the arguments, current and spare, have
  // room for: what keeping the object for the next event keeps of memory.
  size_t TextCapacity() const;

 private:
  // A property of that kind for the argument named AName, added to Args: one of the spare
  // ones when there is one.
  template <class TProperty>
  TProperty& AddArgument(std::u16string_view AName);

  properties::TkwDateTimeProperty& FTimeStamp;
  properties::TkwStringProperty& FSourceName;
  properties::TkwIntegerProperty& FEventType;
  properties::TkwIntegerProperty& FEventID;
  properties::TkwStringProperty& FActivityID;
  properties::TkwStringProperty& FMessage;
  properties::TkwProperties& FArgs;
  // Argument properties of earlier events, for the next ones.
  std::vector<std::unique_ptr<properties::TkwCustomProperty>> FSpareArgs;
};

}  // namespace kw::trace
