#include "transport/win32/WinDispatcher.h"

#include "transport/win32/SectionPayload.h"
#include "transport/win32/TransportSystemID.h"
#include "transport/win32/WindowMessages.h"
#include "transport/win32/WindowTransport.h"
#include "util/BinaryStream.h"
#include "util/ScopeExit.h"
#include "util/SecureZero.h"
#include "util/win32/HandleValue.h"
#include "util/win32/UniqueHandle.h"
#include "util/win32/WaitForEvent.h"

namespace kw::transport {

namespace {

// How long the sender waits for the receiver to take back the clone of its result.
constexpr UINT DestroyCloneTimeout = 6000;

// Milliseconds left of ATimeout since AStart, in real time.
uint32_t Remaining(ULONGLONG AStart, uint32_t ATimeout) {
  const ULONGLONG spent = ::GetTickCount64() - AStart;
  return spent >= ATimeout ? 0 : static_cast<uint32_t>(ATimeout - spent);
}

// A send that gives up after ATimeout, so that a hung or stopped peer cannot hold the
// sender for ever. Messages sent to this thread meanwhile are still answered.
bool SendWithin(HWND AWindow, const TtsDispatcherMappedObject& ASection, uint32_t ATimeout) {
  DWORD_PTR reply = 0;
  return ::SendMessageTimeoutW(AWindow, WindowMessages().Dispatch, ASection.MappingNameID(),
                               ASection.MemorySize(), SMTO_NORMAL, ATimeout, &reply) != 0;
}

TtsWinDispatchMessageContext* WinContext(TtsCustomDispatchMessageContext& AContext) {
  auto* context = dynamic_cast<TtsWinDispatchMessageContext*>(&AContext);
  return context && context->DispatcherMapping() ? context : nullptr;
}

// Hands the receiver's clone of the result section back: to the own clone manager when the
// receiver is this process, otherwise to the window the receiver named. A value read from
// the section is never closed here: in another process it is no handle of ours, and in this
// one the clone manager closes only what it holds.
void ReleaseResultClone(TtsWinDispatcherMessageHeader AHeader, bool ASameProcess) noexcept {
  const HANDLE clone = AHeader.ResultMappingHandle();
  if (!clone) return;
  if (ASameProcess) {
    MappingCloneManager().Remove(clone);
  } else if (const HWND destroyWnd = AHeader.ResultMappingDestroyWnd(); ::IsWindow(destroyWnd)) {
    DWORD_PTR reply = 0;
    ::SendMessageTimeoutW(destroyWnd, WindowMessages().DestroyMappingClone, HandleToUInt32(clone), 0,
                          SMTO_ABORTIFHUNG, DestroyCloneTimeout, &reply);
  }
  AHeader.SetResultMappingHandle(nullptr);
}

HWND PublishedWindowOf(uint32_t APID) {
  if (APID == 0) return nullptr;
  if (APID == ::GetCurrentProcessId()) return PublishedProcessWindow();
  try {
    return TtsGlobalProcessWindowMappedObject(ExistingSection, APID).Info().ListenerWnd();
  } catch (const EOSError&) {
    return nullptr;
  }
}

}  // namespace

std::unique_ptr<TtsCustomDispatchMessageContext> TtsWinDispatcher::CreateDispatchContext(
    TtsCustomMessage& AMessage) {
  return CreateDispatchContextTo(AMessage, FDestinationWnd, IsSameProcessDestination());
}

std::unique_ptr<TtsCustomDispatchMessageContext> TtsWinDispatcher::CreateDispatchContextTo(
    TtsCustomMessage& AMessage, HWND ADestinationWnd, bool ASameProcess) {
  const uint32_t payloadSize = MessagePayloadSize(AMessage, TPayloadKind::WithClassName);
  auto context = std::make_unique<TtsWinDispatchMessageContext>(ADestinationWnd, ASameProcess);
  try {
    context->SetDispatcherMapping(std::make_unique<TtsDispatcherMappedObject>(payloadSize));
  } catch (const EOSError&) {
    // No section, no dispatch.
    return nullptr;
  }
  TtsDispatcherMappedObject& section = *context->DispatcherMapping();
  WriteMessagePayload(AMessage, TPayloadKind::WithClassName, section.MemoryStreamPtr(),
                      section.MemoryStreamSize());

  // The new section is zero-filled: the fields left out here are 0.
  TtsWinDispatcherMessageHeader header = section.MessageHeaderPtr();
  header.SetSignature(TtsWinDispatcherMessageHeader::SignatureValue);
  header.SetVersion(TtsWinDispatcherMessageHeader::VersionValue);
  header.SetTransportSystemID(TransportSystemID());
  header.SetIsSameProcessDispatch(ASameProcess);
  header.SetWaitForResultPreparedEvent(AMessage.DispatchMethod() == TtsDispatchMethod::tdmSend &&
                                       AMessage.SendNonBlocking());
  header.SetResultMappingNameID(ThMappedObject::GenerateMappingNameID());
  return context;
}

bool TtsWinDispatcher::IsSameProcessDestination() {
  if (!FDestinationProcessKnown) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(FDestinationWnd, &process);
    FSameProcessDestination = process == ::GetCurrentProcessId();
    FDestinationProcessKnown = true;
  }
  return FSameProcessDestination;
}

bool TtsWinDispatcher::SendData(TtsCustomMessage& AMessage, TtsCustomDispatchMessageContext& AContext) {
  TtsWinDispatchMessageContext* context = WinContext(AContext);
  if (!context || !::IsWindow(context->DestinationWnd())) return false;
  const HWND destination = context->DestinationWnd();
  const TtsDispatcherMappedObject& section = *context->DispatcherMapping();
  const TtsWinDispatcherMessageHeader header = section.MessageHeaderPtr();
  const ULONGLONG start = ::GetTickCount64();
  const uint32_t timeout = AMessage.SendTimeout();

  // In this process a queued message is never waited for: the window procedure has
  // returned, and the sender with it.
  if (header.IsSameProcessDispatch()) {
    return SendWithin(destination, section, timeout) && header.SendMessageDispatched();
  }

  // Made before anything is sent: without it no result could ever be awaited.
  unique_event resultPrepared;
  try {
    resultPrepared =
        unique_event::Create(TEventReset::Auto, ResultPreparedEventName(section.MappingNameID()));
    // An event of that name that was there already may hold a signal of its own; a new
    // one holds none. The last error is still CreateEventW's.
    if (::GetLastError() == ERROR_ALREADY_EXISTS) resultPrepared.ResetEvent();
  } catch (const EOSError&) {
    return false;
  }
  bool ok = false;
  if (AMessage.SendNonBlocking()) {
    ok = ::SendNotifyMessageW(destination, WindowMessages().Dispatch, section.MappingNameID(),
                              section.MemorySize()) != 0;
  } else {
    ok = SendWithin(destination, section, timeout) && header.SendMessageDispatched();
  }
  if (ok && header.WaitForResultPreparedEvent()) {
    ok = WaitForEvent(resultPrepared.Get(), Remaining(start, timeout), AMessage.SendNonBlocking());
  }
  return ok;
}

bool TtsWinDispatcher::ProcessSendResult(TtsCustomMessage& AMessage,
                                         TtsCustomDispatchMessageContext& AContext) {
  TtsWinDispatchMessageContext* context = WinContext(AContext);
  if (!context) return false;
  const TtsWinDispatcherMessageHeader header = context->DispatcherMapping()->MessageHeaderPtr();
  // Whose the receiver is, this side knows; the header's flag the receiver could change.
  const auto release =
      ScopeExit([header, sameProcess = context->SameProcess()] { ReleaseResultClone(header, sameProcess); });

  const uint32_t size = header.ResultMappingSize();
  // The receiver changed nothing.
  if (size == 0) return true;
  // A result is claimed: one that cannot be read is no success with the sender's own values.
  if (size < TtsResultMappedObject::HeaderSize) return false;
  std::unique_ptr<TtsResultMappedObject> result;
  try {
    result = std::make_unique<TtsResultMappedObject>(ExistingSection, size, header.ResultMappingNameID());
  } catch (const EOSError&) {
    return false;
  }
  const TtsWinResultMessageHeader resultHeader = result->MessageHeaderPtr();
  if (resultHeader.Signature() != TtsWinResultMessageHeader::SignatureValue ||
      resultHeader.Version() != TtsWinResultMessageHeader::VersionValue) {
    return false;
  }
  const auto wipe = ScopeExit([&] {
    if (AMessage.CarriesSecrets()) SecureZero(result->MemoryStreamPtr(), result->MemoryStreamSize());
  });
  ThCustomMappedStream stream(result->MemoryStreamPtr(), result->MemoryStreamSize());
  AMessage.LoadFromStream(&stream);
  return true;
}

bool TtsWinDispatcher::PostData(TtsCustomDispatchMessageContext& AContext) {
  TtsWinDispatchMessageContext* context = WinContext(AContext);
  // Posting to 0 would put the message in this thread's own queue, where no window takes it.
  if (!context || !::IsWindow(context->DestinationWnd())) return false;
  const TtsDispatcherMappedObject& section = *context->DispatcherMapping();
  // The clone keeps the section alive once the context is freed; without one the receiver
  // would find nothing.
  unique_handle clone = section.CloneMappingHandle();
  if (!clone) return false;
  const HANDLE cloneValue = clone.Get();
  TtsMappingCloneManager& clones = MappingCloneManager();
  TtsWinDispatcherMessageHeader header = section.MessageHeaderPtr();
  header.SetPostMappingHandle(cloneValue);
  header.SetPostMappingDestroyWnd(clones.DestroyWnd());
  clones.Add(std::move(clone));
  if (::PostMessageW(context->DestinationWnd(), WindowMessages().Dispatch, section.MappingNameID(),
                     section.MemorySize())) {
    return true;
  }
  clones.Remove(cloneValue);
  return false;
}

TtsGlobalProcessWindowDispatcher TtsGlobalProcessWindowDispatcher::CreateFromPID(
    uint32_t AGlobalListenerPID) {
  return TtsGlobalProcessWindowDispatcher(TFromPID{AGlobalListenerPID});
}

TtsGlobalProcessWindowDispatcher::TtsGlobalProcessWindowDispatcher(TFromPID AFrom)
    : TtsWinDispatcher(PublishedWindowOf(AFrom.PID)) {}

namespace {

uint32_t OwnerProcess(HWND AWindow) {
  DWORD process = 0;
  if (AWindow) ::GetWindowThreadProcessId(AWindow, &process);
  return process;
}

}  // namespace

TtsGlobalProcessWindowDispatcher::TtsGlobalProcessWindowDispatcher(HWND ADestinationWnd)
    : TtsGlobalProcessWindowDispatcher(TFromPID{OwnerProcess(ADestinationWnd)}) {}

}  // namespace kw::transport
