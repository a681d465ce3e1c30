#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <memory>
#include <vector>

#include "transport/TransportSystem.h"
#include "util/LockableObjects.h"
#include "util/MethodEvent.h"

namespace kw::transport {

// A handler of any message class, for subscriptions whose class is known only at run time.
using TtsMsgReceivedEvent = TMethodEvent<TtsCustomMessage&>;
// A handler of one message class, which it takes as it is: the listener calls it only with
// messages of exactly the class it was subscribed for, so the handler never casts.
template <class TMessage>
using TtsMessageEvent = TMethodEvent<TMessage&>;

// One subscription: a handler for messages of exactly one class. The handler takes that
// class or one of its bases.
class TtsMsgReceivedEventHandler {
 public:
  TtsMsgReceivedEventHandler(TtsCustomMessageClass AMessageClass, const TtsMsgReceivedEvent& AEvent)
      : TtsMsgReceivedEventHandler(AMessageClass, AEvent.Object(), Erase(AEvent.Invoker()),
                                   &Call<TtsCustomMessage, TtsCustomMessage>) {}

  template <class TMessage, class THandled>
  requires std::derived_from<TMessage, THandled>
  static TtsMsgReceivedEventHandler For(const TMethodEvent<THandled&>& AEvent) {
    return TtsMsgReceivedEventHandler(MessageClassOf<TMessage>(), AEvent.Object(), Erase(AEvent.Invoker()),
                                      &Call<TMessage, THandled>);
  }

  explicit operator bool() const { return FRoutine != nullptr; }
  // Same class, same member function, same object.
  bool Compare(const TtsMsgReceivedEventHandler& AOther) const {
    return FMessageClass == AOther.FMessageClass && FRoutine == AOther.FRoutine && FObject == AOther.FObject;
  }
  // Calls the handler when AMessage is exactly of the handler's class (a subclass is not);
  // true when it did.
  bool TryToNotify(TtsCustomMessage& AMessage) const;

  TtsCustomMessageClass MessageClass() const { return FMessageClass; }

 private:
  // The handler's routine with its own signature erased; only Call, which knows it, calls it.
  using TRoutine = void (*)();
  using TCall = void (*)(TRoutine ARoutine, void* AObject, TtsCustomMessage& AMessage);

  TtsMsgReceivedEventHandler(TtsCustomMessageClass AMessageClass, void* AObject, TRoutine ARoutine,
                             TCall ACall)
      : FMessageClass(AMessageClass), FObject(AObject), FRoutine(ARoutine), FCall(ACall) {}

  template <class TInvoker>
  static TRoutine Erase(TInvoker AInvoker) {
    return reinterpret_cast<TRoutine>(AInvoker);
  }
  // TryToNotify calls it only with a message of exactly TMessage, which is a THandled.
  template <class TMessage, class THandled>
  static void Call(TRoutine ARoutine, void* AObject, TtsCustomMessage& AMessage) {
    const auto invoker = reinterpret_cast<typename TMethodEvent<THandled&>::TInvoker>(ARoutine);
    invoker(AObject, static_cast<TMessage&>(AMessage));
  }

  TtsCustomMessageClass FMessageClass;
  void* FObject;
  TRoutine FRoutine;
  TCall FCall;
};

class TtsMsgReceivedEventHandlerList {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TtsMsgReceivedEventHandler& GetEventHandler(int32_t AIndex) const { return *FItems[AIndex]; }
  // The first handler that compares equal, else -1.
  int32_t IndexOf(const TtsMsgReceivedEventHandler& AHandler) const;
  void Add(const TtsMsgReceivedEventHandler& AHandler);
  void Delete(int32_t AIndex) { FItems.erase(FItems.begin() + AIndex); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TtsMsgReceivedEventHandler>> FItems;
};

// A received message and what its listener needs to answer it; it owns the message. A
// concrete listener derives its own with what its transport adds.
class TtsCustomMessageQueueItem {
 public:
  // AMessage must not be null.
  explicit TtsCustomMessageQueueItem(std::unique_ptr<TtsCustomMessage> AMessage);
  virtual ~TtsCustomMessageQueueItem() = default;
  TtsCustomMessageQueueItem(const TtsCustomMessageQueueItem&) = delete;
  TtsCustomMessageQueueItem& operator=(const TtsCustomMessageQueueItem&) = delete;

  bool AllowGetFromQueue() const { return FAllowGetFromQueue; }
  // Allowing restarts the item's age.
  void SetAllowGetFromQueue(bool AValue);
  TtsCustomMessage& Message() const { return *FMessage; }

 private:
  friend class TtsCustomListener;

  // The age is taken in unsigned 32-bit ticks, so it stays right when the tick count wraps.
  bool IsExpired(uint32_t ATimeout) const;

  bool FAllowGetFromQueue = false;
  std::unique_ptr<TtsCustomMessage> FMessage;
  uint32_t FReceivedTickCount;
};

using TtsCustomMessageQueueItemDestroyEvent = TMethodEvent<TtsCustomMessageQueueItem&>;
// Allowed comes preset to true; a handler that clears it keeps the message in the queue.
using TtsCustomMessageQueueItemDeleteEvent = TMethodEvent<TtsCustomMessage&, bool&>;

// The queued items in arrival order, owned. Every item the list deletes is shown to
// OnQueueItemDestroy first; items taken out with Extract are not.
class TtsCustomMessageQueueList {
 public:
  TtsCustomMessageQueueList() = default;
  ~TtsCustomMessageQueueList();
  TtsCustomMessageQueueList(const TtsCustomMessageQueueList&) = delete;
  TtsCustomMessageQueueList& operator=(const TtsCustomMessageQueueList&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TtsCustomMessageQueueItem& GetQueueItem(int32_t AIndex) const { return *FItems[AIndex]; }
  void Add(std::unique_ptr<TtsCustomMessageQueueItem> AItem) { FItems.push_back(std::move(AItem)); }
  // Removes the item, calls OnQueueItemDestroy with it and frees it, also when the event
  // raised an error.
  void Delete(int32_t AIndex);
  // Deletes every item, the last first.
  void Clear();
  std::unique_ptr<TtsCustomMessageQueueItem> Extract(int32_t AIndex);

  // The first item holding that very message, or null; it stays in the list.
  TtsCustomMessageQueueItem* GetQueueItemForMessage(const TtsCustomMessage* AMessage) const;
  // Takes the first item holding that very message out of the list, without the event;
  // null when none does.
  std::unique_ptr<TtsCustomMessageQueueItem> ExtractQueueItemForMessage(const TtsCustomMessage* AMessage);
  // Whether an item holds a message of exactly that class.
  bool IsQueueItemForMessageExists(TtsCustomMessageClass AMessageClass) const;
  bool IsQueueItemForMessageExists(const TtsCustomMessage* AMessage) const;
  // The index of an item, or -1.
  int32_t IndexOf(const TtsCustomMessageQueueItem* AItem) const;

  const TtsCustomMessageQueueItemDestroyEvent& OnQueueItemDestroy() const { return FOnQueueItemDestroy; }
  void SetOnQueueItemDestroy(TtsCustomMessageQueueItemDestroyEvent AEvent) { FOnQueueItemDestroy = AEvent; }

 private:
  std::vector<std::unique_ptr<TtsCustomMessageQueueItem>> FItems;
  TtsCustomMessageQueueItemDestroyEvent FOnQueueItemDestroy;
};

// Receives messages, hands each to the handlers subscribed for its exact class, and keeps
// the ones nobody handled in a queue, from which other threads take them and answer them.
// Every operation but the two settings runs under the listener's re-entrant lock, handlers
// included, so a handler may subscribe, unsubscribe or take queued messages itself.
class TtsCustomListener : public TInvisibleLockableObject {
 public:
  TtsCustomListener();
  // A concrete listener calls ClearMessagesQueue in its own destructor: the results of what
  // is still queued can only be returned while the concrete listener exists.
  ~TtsCustomListener() override;

  // Subscribes a handler for messages of exactly TMessage, which takes a TMessage (or a base
  // of it). An empty handler and one already subscribed for that class are ignored. Handlers
  // are called in subscription order.
  //
  //   listener.Subscribe<TkwmChooseLogin>(
  //       TtsMessageEvent<TkwmChooseLogin>::Bind<&TForm::HandleChooseLogin>(this));
  template <class TMessage, class THandled>
  requires std::derived_from<TMessage, THandled>
  void Subscribe(TMethodEvent<THandled&> AEvent) {
    SubscribeHandler(TtsMsgReceivedEventHandler::For<TMessage>(AEvent));
  }
  // While handlers run, the handler stays subscribed until the running pass ends.
  template <class TMessage, class THandled>
  requires std::derived_from<TMessage, THandled>
  void Unsubscribe(TMethodEvent<THandled&> AEvent) {
    UnsubscribeHandler(TtsMsgReceivedEventHandler::For<TMessage>(AEvent));
  }
  // The same for a class known only at run time, with a handler of any message.
  void Subscribe(TtsCustomMessageClass AMessageClass, const TtsMsgReceivedEvent& AEvent) {
    SubscribeHandler(TtsMsgReceivedEventHandler(AMessageClass, AEvent));
  }
  void Unsubscribe(TtsCustomMessageClass AMessageClass, const TtsMsgReceivedEvent& AEvent) {
    UnsubscribeHandler(TtsMsgReceivedEventHandler(AMessageClass, AEvent));
  }
  // Clears the handlers at once; for use outside handlers.
  void UnsubscribeAll();

  // Whether a message of exactly that class is queued, taken or not.
  bool IsMessageQueued(TtsCustomMessageClass AMessageClass);
  bool IsMessageQueued(const TtsCustomMessage* AMessage);
  // Takes the oldest available message of exactly that class: it stays queued and owned by
  // the queue, but no other call gets it and it does not expire until it is placed back.
  // Returns false and leaves AMessage null when none is available or the queue is disabled.
  bool GetQueuedMessage(TtsCustomMessageClass AMessageClass, TtsCustomMessage*& AMessage);
  template <class TMessage>
  bool GetQueuedMessage(TMessage*& AMessage) {
    TtsCustomMessage* message = nullptr;
    const bool found = GetQueuedMessage(MessageClassOf<TMessage>(), message);
    AMessage = static_cast<TMessage*>(message);
    return found;
  }
  // Makes a taken message available again; its age goes on from when it was queued.
  void PlaceMessageBackToQueue(const TtsCustomMessage* AMessage);
  // Returns a queued message's result to its sender and frees it; the caller's pointer is
  // invalid afterwards.
  void ReturnQueuedMessageResult(const TtsCustomMessage* AMessage);

  bool QueueEnabled() const { return FQueueEnabled.load(); }
  // Disabling empties the queue, returning each result, except the messages that
  // OnMessageQueueItemDelete keeps. A result that fails is passed over.
  void SetQueueEnabled(bool AValue);
  uint32_t QueueItemLifeTimeout() const { return FQueueItemLifeTimeout.load(); }
  void SetQueueItemLifeTimeout(uint32_t AValue) { FQueueItemLifeTimeout = AValue; }
  const TtsCustomMessageQueueItemDeleteEvent& OnMessageQueueItemDelete() const {
    return FOnMessageQueueItemDelete;
  }
  void SetOnMessageQueueItemDelete(TtsCustomMessageQueueItemDeleteEvent AEvent) {
    FOnMessageQueueItemDelete = AEvent;
  }

 protected:
  // Delivers one received message: to the handlers, and when none takes it to the queue.
  void ProcessQueueItem(std::unique_ptr<TtsCustomMessageQueueItem> AQueueItem);
  // Whether a received message is delivered at all: one refused reaches no handler and no
  // queue, and is freed without a result. Every message is, unless a listener says otherwise.
  virtual bool AcceptsMessage(TtsCustomMessage& /*AMessage*/) { return true; }
  // Called after an unhandled message was queued.
  virtual void MessageQueued(TtsCustomMessageQueueItem& /*AQueueItem*/) {}
  // Hands the result of a received message back to its sender.
  virtual void ReturnResult(TtsCustomMessageQueueItem& AQueueItem) = 0;
  // Returns the result of every queued message and frees it; never raises.
  void ClearMessagesQueue();

 private:
  void SubscribeHandler(const TtsMsgReceivedEventHandler& AHandler);
  void UnsubscribeHandler(const TtsMsgReceivedEventHandler& AHandler);
  bool NotifyHandlers(TtsCustomMessage& AMessage);
  void ProcessDeferredUnsubscriptions();
  void AddToQueue(std::unique_ptr<TtsCustomMessageQueueItem> AQueueItem);
  // Deletes the available items older than the life time-out; never raises.
  void DeleteExpiredQueueItems();
  // Returns the item's result and frees it, passing over a result that fails.
  void DeleteQueueItem(int32_t AIndex);
  void ehQueueItemDestroy(TtsCustomMessageQueueItem& AQueueItem) { ReturnResult(AQueueItem); }

  std::atomic<bool> FQueueEnabled{false};
  std::atomic<uint32_t> FQueueItemLifeTimeout{60000};
  TtsCustomMessageQueueList FMessagesQueue;
  TtsMsgReceivedEventHandlerList FMessageHandlers;
  TtsMsgReceivedEventHandlerList FUnsubscribeQueue;
  int32_t FNotificationLoopCounter = 0;
  TtsCustomMessageQueueItemDeleteEvent FOnMessageQueueItemDelete;
};

}  // namespace kw::transport
