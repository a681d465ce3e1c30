#include "transport/TransportListener.h"

#include <algorithm>

#include "util/Clock.h"
#include "util/Exceptions.h"

namespace kw::transport {

bool TtsMsgReceivedEventHandler::TryToNotify(TtsCustomMessage& AMessage) const {
  if (MessageClassOf(AMessage) != FMessageClass) return false;
  // A copy, because the handler may unsubscribe everything and so free this record.
  const TtsMsgReceivedEventHandler handler = *this;
  handler.FCall(handler.FRoutine, handler.FObject, AMessage);
  return true;
}

int32_t TtsMsgReceivedEventHandlerList::IndexOf(const TtsMsgReceivedEventHandler& AHandler) const {
  for (int32_t i = 0; i < Count(); ++i) {
    if (FItems[i]->Compare(AHandler)) return i;
  }
  return -1;
}

void TtsMsgReceivedEventHandlerList::Add(const TtsMsgReceivedEventHandler& AHandler) {
  FItems.push_back(std::make_unique<TtsMsgReceivedEventHandler>(AHandler));
}

TtsCustomMessageQueueItem::TtsCustomMessageQueueItem(std::unique_ptr<TtsCustomMessage> AMessage)
    : FMessage(std::move(AMessage)), FReceivedTickCount(TickCount()) {
  if (!FMessage) throw Exception(u"A queue item needs a message");
}

void TtsCustomMessageQueueItem::SetAllowGetFromQueue(bool AValue) {
  FAllowGetFromQueue = AValue;
  if (AValue) FReceivedTickCount = TickCount();
}

bool TtsCustomMessageQueueItem::IsExpired(uint32_t ATimeout) const {
  const uint32_t age = TickCount() - FReceivedTickCount;
  return age > ATimeout;
}

TtsCustomMessageQueueList::~TtsCustomMessageQueueList() {
  // Destruction must not throw: a failing event is passed over and the rest still go.
  while (!FItems.empty()) {
    try {
      Delete(Count() - 1);
    } catch (...) {
    }
  }
}

void TtsCustomMessageQueueList::Delete(int32_t AIndex) {
  std::unique_ptr<TtsCustomMessageQueueItem> item = Extract(AIndex);
  // Copied, because the event's owner may change it while the event runs.
  const TtsCustomMessageQueueItemDestroyEvent event = FOnQueueItemDestroy;
  if (event) event(*item);
}

void TtsCustomMessageQueueList::Clear() {
  while (!FItems.empty()) Delete(Count() - 1);
}

std::unique_ptr<TtsCustomMessageQueueItem> TtsCustomMessageQueueList::Extract(int32_t AIndex) {
  std::unique_ptr<TtsCustomMessageQueueItem> item = std::move(FItems[AIndex]);
  FItems.erase(FItems.begin() + AIndex);
  return item;
}

TtsCustomMessageQueueItem* TtsCustomMessageQueueList::GetQueueItemForMessage(
    const TtsCustomMessage* AMessage) const {
  for (const auto& item : FItems) {
    if (&item->Message() == AMessage) return item.get();
  }
  return nullptr;
}

std::unique_ptr<TtsCustomMessageQueueItem> TtsCustomMessageQueueList::ExtractQueueItemForMessage(
    const TtsCustomMessage* AMessage) {
  const int32_t index = IndexOf(GetQueueItemForMessage(AMessage));
  return index < 0 ? nullptr : Extract(index);
}

bool TtsCustomMessageQueueList::IsQueueItemForMessageExists(TtsCustomMessageClass AMessageClass) const {
  return std::any_of(FItems.begin(), FItems.end(),
                     [&](const auto& item) { return MessageClassOf(item->Message()) == AMessageClass; });
}

bool TtsCustomMessageQueueList::IsQueueItemForMessageExists(const TtsCustomMessage* AMessage) const {
  return GetQueueItemForMessage(AMessage) != nullptr;
}

int32_t TtsCustomMessageQueueList::IndexOf(const TtsCustomMessageQueueItem* AItem) const {
  for (int32_t i = 0; i < Count(); ++i) {
    if (FItems[i].get() == AItem) return i;
  }
  return -1;
}

TtsCustomListener::TtsCustomListener() {
  FMessagesQueue.SetOnQueueItemDestroy(
      TtsCustomMessageQueueItemDestroyEvent::Bind<&TtsCustomListener::ehQueueItemDestroy>(this));
}

TtsCustomListener::~TtsCustomListener() {
  // ReturnResult belongs to the concrete listener, which is gone by now; what it left in the
  // queue is freed without results.
  FMessagesQueue.SetOnQueueItemDestroy({});
}

void TtsCustomListener::ClearMessagesQueue() {
  TLockGuard guard(*this);
  while (FMessagesQueue.Count() > 0) DeleteQueueItem(FMessagesQueue.Count() - 1);
}

void TtsCustomListener::DeleteQueueItem(int32_t AIndex) {
  // The list frees the item also when its result fails; the error is that one sender's and
  // must not cost the message being queued or the items deleted after this one.
  try {
    FMessagesQueue.Delete(AIndex);
  } catch (...) {
  }
}

void TtsCustomListener::SubscribeHandler(const TtsMsgReceivedEventHandler& AHandler) {
  if (!AHandler) return;
  TLockGuard guard(*this);
  if (FMessageHandlers.IndexOf(AHandler) < 0) FMessageHandlers.Add(AHandler);
}

void TtsCustomListener::UnsubscribeHandler(const TtsMsgReceivedEventHandler& AHandler) {
  TLockGuard guard(*this);
  if (FNotificationLoopCounter > 0) {
    FUnsubscribeQueue.Add(AHandler);
    return;
  }
  const int32_t index = FMessageHandlers.IndexOf(AHandler);
  if (index >= 0) FMessageHandlers.Delete(index);
}

void TtsCustomListener::UnsubscribeAll() {
  TLockGuard guard(*this);
  FMessageHandlers.Clear();
}

bool TtsCustomListener::NotifyHandlers(TtsCustomMessage& AMessage) {
  TLockGuard guard(*this);
  ++FNotificationLoopCounter;
  bool handled = false;
  try {
    // Handlers subscribed during the pass wait for the next message.
    const int32_t count = FMessageHandlers.Count();
    for (int32_t i = 0; i < count && i < FMessageHandlers.Count(); ++i) {
      if (FMessageHandlers.GetEventHandler(i).TryToNotify(AMessage)) handled = true;
    }
  } catch (...) {
    --FNotificationLoopCounter;
    // Nothing may replace the handler's error; a failing unsubscription is not one.
    try {
      ProcessDeferredUnsubscriptions();
    } catch (...) {
    }
    throw;
  }
  --FNotificationLoopCounter;
  ProcessDeferredUnsubscriptions();
  return handled;
}

void TtsCustomListener::ProcessDeferredUnsubscriptions() {
  // Walks only the requests made so far: one that defers itself again, because a pass
  // further up is still running, is appended and waits for that pass.
  for (int32_t i = FUnsubscribeQueue.Count() - 1; i >= 0; --i) {
    const TtsMsgReceivedEventHandler request = FUnsubscribeQueue.GetEventHandler(i);
    UnsubscribeHandler(request);
    FUnsubscribeQueue.Delete(i);
  }
}

void TtsCustomListener::ProcessQueueItem(std::unique_ptr<TtsCustomMessageQueueItem> AQueueItem) {
  if (!AQueueItem || !AcceptsMessage(AQueueItem->Message())) return;
  TLockGuard guard(*this);
  if (NotifyHandlers(AQueueItem->Message())) {
    if (AQueueItem->Message().DispatchMethod() == TtsDispatchMethod::tdmSend) ReturnResult(*AQueueItem);
    return;
  }
  AddToQueue(std::move(AQueueItem));
}

void TtsCustomListener::AddToQueue(std::unique_ptr<TtsCustomMessageQueueItem> AQueueItem) {
  TLockGuard guard(*this);
  DeleteExpiredQueueItems();
  // A disabled queue drops the message; its sender gets no result.
  if (!QueueEnabled()) return;
  TtsCustomMessageQueueItem& item = *AQueueItem;
  item.SetAllowGetFromQueue(true);
  FMessagesQueue.Add(std::move(AQueueItem));
  MessageQueued(item);
}

void TtsCustomListener::DeleteExpiredQueueItems() {
  TLockGuard guard(*this);
  const uint32_t timeout = QueueItemLifeTimeout();
  for (int32_t i = FMessagesQueue.Count() - 1; i >= 0; --i) {
    // Returning a result may have changed the queue under us.
    if (i >= FMessagesQueue.Count()) continue;
    const TtsCustomMessageQueueItem& item = FMessagesQueue.GetQueueItem(i);
    // A taken item belongs to its taker, who still holds its message, until it is answered
    // or put back.
    if (item.AllowGetFromQueue() && item.IsExpired(timeout)) DeleteQueueItem(i);
  }
}

bool TtsCustomListener::IsMessageQueued(TtsCustomMessageClass AMessageClass) {
  TLockGuard guard(*this);
  return FMessagesQueue.IsQueueItemForMessageExists(AMessageClass);
}

bool TtsCustomListener::IsMessageQueued(const TtsCustomMessage* AMessage) {
  TLockGuard guard(*this);
  return FMessagesQueue.IsQueueItemForMessageExists(AMessage);
}

bool TtsCustomListener::GetQueuedMessage(TtsCustomMessageClass AMessageClass, TtsCustomMessage*& AMessage) {
  AMessage = nullptr;
  TLockGuard guard(*this);
  if (!QueueEnabled()) return false;
  for (int32_t i = 0; i < FMessagesQueue.Count(); ++i) {
    TtsCustomMessageQueueItem& item = FMessagesQueue.GetQueueItem(i);
    if (!item.AllowGetFromQueue() || MessageClassOf(item.Message()) != AMessageClass) continue;
    // Taking does not restart the age: a message put back late expires at the next sweep.
    item.FAllowGetFromQueue = false;
    AMessage = &item.Message();
    return true;
  }
  return false;
}

void TtsCustomListener::PlaceMessageBackToQueue(const TtsCustomMessage* AMessage) {
  TLockGuard guard(*this);
  if (auto* item = FMessagesQueue.GetQueueItemForMessage(AMessage)) item->FAllowGetFromQueue = true;
}

void TtsCustomListener::ReturnQueuedMessageResult(const TtsCustomMessage* AMessage) {
  TLockGuard guard(*this);
  std::unique_ptr<TtsCustomMessageQueueItem> item = FMessagesQueue.ExtractQueueItemForMessage(AMessage);
  if (!item) return;
  try {
    ReturnResult(*item);
  } catch (...) {
    item.reset();
    DeleteExpiredQueueItems();
    throw;
  }
  item.reset();
  DeleteExpiredQueueItems();
}

void TtsCustomListener::SetQueueEnabled(bool AValue) {
  if (FQueueEnabled.exchange(AValue) == AValue || AValue) return;
  // Emptying the queue changes it, which other threads read under the lock.
  TLockGuard guard(*this);
  const TtsCustomMessageQueueItemDeleteEvent onDelete = FOnMessageQueueItemDelete;
  if (!onDelete) {
    ClearMessagesQueue();
    return;
  }
  for (int32_t i = FMessagesQueue.Count() - 1; i >= 0; --i) {
    if (i >= FMessagesQueue.Count()) continue;
    TtsCustomMessageQueueItem* item = &FMessagesQueue.GetQueueItem(i);
    bool allowed = true;
    onDelete(item->Message(), allowed);
    if (!allowed) continue;
    // The handler may have answered queued messages itself; delete the item where it is now.
    const int32_t index = FMessagesQueue.IndexOf(item);
    if (index >= 0) DeleteQueueItem(index);
  }
}

}  // namespace kw::transport
