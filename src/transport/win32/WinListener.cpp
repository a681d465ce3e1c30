#include "transport/win32/WinListener.h"

#include <limits>

#include "transport/win32/SectionPayload.h"
#include "transport/win32/TransportSystemID.h"
#include "transport/win32/WindowMessages.h"
#include "transport/win32/WindowTransport.h"
#include "util/BinaryStream.h"
#include "util/Exceptions.h"
#include "util/ScopeExit.h"
#include "util/SecureZero.h"
#include "util/TextFormat.h"
#include "util/win32/HandleValue.h"
#include "util/win32/UniqueHandle.h"

namespace kw::transport {

namespace {

// A result size no result section can have. Written when the handling ended without a
// result the sender can read, so that the sender reports failure rather than success
// with its own values; to a sender that knows no such sizes it reads as no result.
constexpr uint32_t UnreadableResultSize = 1;

bool IsOwnHeader(const TtsWinDispatcherMessageHeader& AHeader) {
  return AHeader.Signature() == TtsWinDispatcherMessageHeader::SignatureValue &&
         AHeader.Version() == TtsWinDispatcherMessageHeader::VersionValue &&
         AHeader.TransportSystemID() == TransportSystemID();
}

}  // namespace

TtsWinMessageQueueItem::TtsWinMessageQueueItem(std::unique_ptr<TtsCustomMessage> AMessage,
                                               std::unique_ptr<TtsDispatcherMappedObject> ADispatcherMapping)
    : TtsCustomMessageQueueItem(std::move(AMessage)), FDispatcherMapping(std::move(ADispatcherMapping)) {
  if (!FDispatcherMapping) throw Exception(u"A received message needs its section");
}

TtsWinCustomListener::~TtsWinCustomListener() { ClearMessagesQueue(); }

void TtsWinCustomListener::MessageQueued(TtsCustomMessageQueueItem& AQueueItem) {
  auto* item = dynamic_cast<TtsWinMessageQueueItem*>(&AQueueItem);
  if (!item || item->Message().DispatchMethod() != TtsDispatchMethod::tdmSend) return;
  // The sender's SendMessage returns as this window procedure does: a sender in another
  // process goes on waiting for the event, one in this process does not wait at all.
  TtsWinDispatcherMessageHeader header = item->DispatcherMapping().MessageHeaderPtr();
  header.SetWaitForResultPreparedEvent(true);
  if (header.IsSameProcessDispatch()) item->SetSenderGone();
}

void TtsWinCustomListener::ReturnResult(TtsCustomMessageQueueItem& AQueueItem) {
  auto* item = dynamic_cast<TtsWinMessageQueueItem*>(&AQueueItem);
  if (!item || item->Message().DispatchMethod() != TtsDispatchMethod::tdmSend || item->SenderGone()) return;
  TtsWinDispatcherMessageHeader header = item->DispatcherMapping().MessageHeaderPtr();
  // Only a sender that waits on the event is told through it: one that is not told so
  // (a blocking send handled while the window procedure runs, any sender in this process)
  // reads the result once the window procedure returns.
  const bool signal = !header.IsSameProcessDispatch() && header.WaitForResultPreparedEvent();
  const uint32_t number = item->DispatcherMapping().MappingNameID();
  const auto signalSender = ScopeExit([signal, number] {
    if (signal) SignalResultPrepared(number);
  });
  try {
    PrepareResult(*item);
  } catch (...) {
    header.SetResultMappingSize(UnreadableResultSize);
    throw;
  }
}

void TtsWinCustomListener::PrepareResult(TtsWinMessageQueueItem& AQueueItem) {
  TtsCustomMessage& message = AQueueItem.Message();
  // Handlers that changed nothing leave nothing to say: no result section.
  if (!message.Properties().GetModified()) return;
  TtsWinDispatcherMessageHeader header = AQueueItem.DispatcherMapping().MessageHeaderPtr();
  const uint32_t payloadSize = MessagePayloadSize(message, TPayloadKind::PropertiesOnly);
  // A section of that number that exists already belongs to someone else: it is not touched.
  TtsResultMappedObject result(NewSection, payloadSize, header.ResultMappingNameID());
  WriteMessagePayload(message, TPayloadKind::PropertiesOnly, result.MemoryStreamPtr(),
                      result.MemoryStreamSize());
  TtsWinResultMessageHeader resultHeader = result.MessageHeaderPtr();
  resultHeader.SetSignature(TtsWinResultMessageHeader::SignatureValue);
  resultHeader.SetVersion(TtsWinResultMessageHeader::VersionValue);

  // The clone keeps the section alive once `result` is gone, until the sender reports that
  // it has read it, or for the clone's life time. The manager holds it also for a sender
  // in this process, which hands it back there: no one closes a value read from a section.
  unique_handle clone = result.CloneMappingHandle();
  if (!clone) RaiseLastOSError(u"DuplicateHandle");
  TtsMappingCloneManager& clones = MappingCloneManager();
  header.SetResultMappingSize(result.MemorySize());
  header.SetResultMappingHandle(clone.Get());
  if (!header.IsSameProcessDispatch()) header.SetResultMappingDestroyWnd(clones.DestroyWnd());
  clones.Add(std::move(clone));
}

void TtsWinCustomListener::SignalResultPrepared(uint32_t ANumber) noexcept {
  try {
    unique_event::Create(TEventReset::Auto, ResultPreparedEventName(ANumber)).SetEvent();
  } catch (...) {
  }
}

bool TtsWinCustomListener::ReceiveDispatchMessage(WPARAM ANumber, LPARAM ASize) noexcept {
  try {
    // Numbers and sizes are 32-bit; anything wider is no message of a transport.
    if (ANumber > std::numeric_limits<uint32_t>::max() ||
        ASize < LPARAM{TtsDispatcherMappedObject::HeaderSize} ||
        static_cast<uint64_t>(ASize) > std::numeric_limits<uint32_t>::max()) {
      return false;
    }
    std::unique_ptr<TtsCustomMessage> message;
    std::unique_ptr<TtsDispatcherMappedObject> section;
    if (!OpenDispatchMapping(static_cast<uint32_t>(ANumber), static_cast<uint32_t>(ASize), message,
                             section)) {
      return false;
    }
    ProcessQueueItem(std::make_unique<TtsWinMessageQueueItem>(std::move(message), std::move(section)));
    return true;
  } catch (...) {
    // A message that cannot be read, or whose handling failed, is dropped.
    return false;
  }
}

bool TtsWinCustomListener::OpenDispatchMapping(uint32_t ANumber, uint32_t ASize,
                                               std::unique_ptr<TtsCustomMessage>& AMessage,
                                               std::unique_ptr<TtsDispatcherMappedObject>& ASection) {
  // Only a section that exists, and only as far as it reaches: lParam comes from another
  // process and may name any number and claim any size.
  ASection = std::make_unique<TtsDispatcherMappedObject>(ExistingSection, ASize, ANumber);
  TtsWinDispatcherMessageHeader header = ASection->MessageHeaderPtr();
  if (!IsOwnHeader(header)) {
    ASection.reset();
    return false;
  }
  header.SetSendMessageDispatched(true);
  const HANDLE postClone = header.PostMappingHandle();
  if (const HWND destroyWnd = header.PostMappingDestroyWnd(); postClone && ::IsWindow(destroyWnd)) {
    ::PostMessageW(destroyWnd, WindowMessages().DestroyMappingClone, HandleToUInt32(postClone), 0);
  }

  ThCustomMappedStream payload(ASection->MemoryStreamPtr(), ASection->MemoryStreamSize());
  const std::u16string className = ThStream(payload).ReadWideStringInUTF8();
  const TtsMessageClasses* classes = MessageClasses();
  const auto* messageClass = classes ? classes->GetClassByName(className) : nullptr;
  if (!messageClass) throw Exception(Format(u"Unknown message class \"%s\" when receiving.", {className}));
  AMessage = messageClass->Create();
  // The message holds its own copy now; the sender's section no longer needs one.
  const auto wipe = ScopeExit([&] {
    if (AMessage->CarriesSecrets()) SecureZero(ASection->MemoryStreamPtr(), ASection->MemoryStreamSize());
  });
  AMessage->LoadFromStream(&payload);
  return true;
}

TtsWinWindowListener::TtsWinWindowListener(TtsWinWindow* AWinWindow)
    : FOwnWinWindow(AWinWindow ? nullptr : std::make_unique<TtsWinWindow>()),
      FWinWindow(AWinWindow ? AWinWindow : FOwnWinWindow.get()) {
  FWinWindow->SubscribeToOnMessageEvent(
      TtsWinWindowMessageEvent::Bind<&TtsWinWindowListener::ehWindowMessage>(this));
}

TtsWinWindowListener::~TtsWinWindowListener() {
  FWinWindow->UnsubscribeFromOnMessageEvent(
      TtsWinWindowMessageEvent::Bind<&TtsWinWindowListener::ehWindowMessage>(this));
}

void TtsWinWindowListener::ehWindowMessage(TMessage& AMessage, bool& AHandled) {
  if (AMessage.Msg == WindowMessages().Dispatch)
    AHandled = ReceiveDispatchMessage(AMessage.WParam, AMessage.LParam);
}

TtsGlobalProcessWindowListener::TtsGlobalProcessWindowListener()
    : TtsWinWindowListener(&ProcessWinWindow()),
      FMapping(std::make_unique<TtsGlobalProcessWindowMappedObject>()) {
  WinWindow().SubscribeToOnMessageEvent(
      TtsWinWindowMessageEvent::Bind<&TtsMappingCloneManager::ehWindowMessage>(&MappingCloneManager()));
  WinWindow().SetOnWindowLost(
      TMethodEvent<TtsWinWindow&>::Bind<&TtsGlobalProcessWindowListener::ehWindowLost>(this));
  FMapping->Info().SetListenerWnd(Window());
}

TtsGlobalProcessWindowListener::~TtsGlobalProcessWindowListener() {
  WinWindow().SetOnWindowLost({});
  WinWindow().UnsubscribeFromOnMessageEvent(
      TtsWinWindowMessageEvent::Bind<&TtsMappingCloneManager::ehWindowMessage>(&MappingCloneManager()));
  FMapping->Info().SetListenerWnd(nullptr);
}

void TtsGlobalProcessWindowListener::ehWindowLost(TtsWinWindow& AWinWindow) {
  FMapping->Info().SetListenerWnd(AWinWindow.Window());
}

}  // namespace kw::transport
