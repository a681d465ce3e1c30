#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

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
  const properties::TkwProperties& Arguments() const { return FArgs; }

  // One property per argument that converts, named by the argument's position ("0", "1",
  // ...); skipped kinds use up their position too. Texts are masked with AProfile.
  void SetArguments(std::initializer_list<TTraceArg> AArgs, std::u16string_view AProfile);

 private:
  properties::TkwDateTimeProperty& FTimeStamp;
  properties::TkwStringProperty& FSourceName;
  properties::TkwIntegerProperty& FEventType;
  properties::TkwIntegerProperty& FEventID;
  properties::TkwStringProperty& FActivityID;
  properties::TkwStringProperty& FMessage;
  properties::TkwProperties& FArgs;
};

}  // namespace kw::trace
