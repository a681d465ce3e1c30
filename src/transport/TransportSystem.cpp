#include "transport/TransportSystem.h"

#include "trace/TraceCall.h"
#include "util/ProcessRegistry.h"

namespace kw::transport {

namespace {

// The event identifier of the transport's send path.
constexpr int32_t SendTraceEventID = 10010;

}  // namespace

bool TtsCustomDispatcher::Dispatch(TtsCustomMessage* AMessage) {
  if (!AMessage) return false;
  PrepareDispatch(*AMessage);
  AMessage->BeforeDispatch(*this);
  bool result = false;
  try {
    switch (AMessage->DispatchMethod()) {
      case TtsDispatchMethod::tdmSend:
        result = Send(*AMessage);
        break;
      case TtsDispatchMethod::tdmPost:
        result = Post(*AMessage);
        break;
    }
  } catch (...) {
    AMessage->AfterDispatch(*this);
    throw;
  }
  AMessage->AfterDispatch(*this);
  return result;
}

bool TtsCustomDispatcher::Send(TtsCustomMessage& AMessage) {
  const std::unique_ptr<TtsCustomDispatchMessageContext> context = CreateDispatchContext(AMessage);
  if (!context) return false;
  // After the context, so the closing line comes on every path before it is freed.
  KW_TRACE_BRACKET(bracket, SendTraceEventID, u"TtsCustomDispatcher.Send");
  KW_TRACE(trace::etInfo, SendTraceEventID, u"AMessage.ClassName: %1", AMessage.GetClassName());
  if (!SendData(AMessage, *context)) return false;
  KW_TRACE(trace::etInfo, SendTraceEventID, u"----------- SendData");
  if (!ProcessSendResult(AMessage, *context)) return false;
  KW_TRACE(trace::etInfo, SendTraceEventID, u"----------- ProcessSendResult");
  return true;
}

bool TtsCustomDispatcher::Post(TtsCustomMessage& AMessage) {
  const std::unique_ptr<TtsCustomDispatchMessageContext> context = CreateDispatchContext(AMessage);
  if (!context) return false;
  return PostData(*context);
}

TtsMessageClasses* MessageClasses() { return TProcessRegistry<TtsMessageClasses>::Get(); }

void RegisterMessageClass(std::u16string_view AClassName, TtsMessageClasses::TFactory ACreate) {
  if (auto* classes = MessageClasses()) classes->RegisterClass(AClassName, ACreate);
}

}  // namespace kw::transport
