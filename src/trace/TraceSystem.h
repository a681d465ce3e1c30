#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "trace/TraceArgs.h"
#include "trace/TraceConfiguration.h"
#include "util/LockableObjects.h"

namespace kw::trace {

class TTraceObject;
class TTraceSystem;

// A named source of trace events. Made and owned by the trace system and never freed while
// it lives, so callers may keep the reference.
class TtsTraceSource {
 public:
  const std::u16string& Name() const { return FName; }
  bool Enabled() const { return FEnabled.load(std::memory_order_relaxed); }

  // Hands the event to the trace system, which processes it before the call returns. Never
  // raises; a call on a disabled source returns at once and allocates nothing.
  void Trace(TtsEventType AEventType, int32_t AEventID, std::u16string_view AMessage,
             std::initializer_list<TTraceArg> AArgs = {}) noexcept;
  void Trace(TtsEventType AEventType, int32_t AEventID, std::initializer_list<TTraceArg> AArgs) noexcept {
    Trace(AEventType, AEventID, std::u16string_view(), AArgs);
  }

  // Opens an activity on the calling thread (a fresh identifier when AActivityID is empty)
  // and returns its identifier; EndActivity closes the innermost one.
  std::u16string BeginActivity(std::u16string_view AActivityID = {});
  void EndActivity();

  // Writes out what the listeners buffer.
  void Flush();

 private:
  friend class TTraceSystem;
  TtsTraceSource(TTraceSystem* ATraceSystem, std::u16string_view AName) : FTraceSystem(ATraceSystem), FName(AName) {}

  TTraceSystem* FTraceSystem;
  std::atomic<bool> FEnabled{false};
  std::u16string FName;
};

class TtsCustomTraceFilter {
 public:
  virtual ~TtsCustomTraceFilter() = default;
  virtual bool Accepts(const TTraceObject& ATraceObject) = 0;
};

// A receiver of trace objects. The trace system calls Trace and Flush; subclasses do the
// work in DoTrace and DoFlush under the listener's own lock. A listener never keeps the
// objects it is given. Listeners may trace from DoTrace; a priority listener must not
// flush there, since it holds the priority list that the listener thread needs to trace.
class TtsCustomTraceListener : public TInvisibleLockableObject {
 public:
  explicit TtsCustomTraceListener(std::u16string_view AName) : FName(AName) {}
  ~TtsCustomTraceListener() override { Unregister(); }

  const std::u16string& Name() const { return FName; }
  bool Enabled() const { return FEnabled.load(std::memory_order_relaxed); }
  void SetEnabled(bool AEnabled) { FEnabled = AEnabled; }
  // Not owned.
  TtsCustomTraceFilter* TraceFilter() const { return FTraceFilter; }
  void SetTraceFilter(TtsCustomTraceFilter* AFilter) { FTraceFilter = AFilter; }

  void Trace(TTraceObject& ATraceObject);
  void Flush();

 protected:
  // Storing the object may clear its modified flags; nothing else of it changes.
  virtual void DoTrace(TTraceObject& ATraceObject) = 0;
  virtual void DoFlush() = 0;
  // Takes the listener out of the trace system. A subclass calls it first in its own
  // destructor, so that no thread reaches DoTrace while its members go.
  void Unregister();

 private:
  friend class TTraceSystem;

  std::u16string FName;
  TtsCustomTraceFilter* FTraceFilter = nullptr;
  std::atomic<bool> FEnabled{true};
  // The trace system the listener is registered with, if any.
  std::atomic<TTraceSystem*> FTraceSystem{nullptr};
};

// Listeners in registration order under a lock of their own; does not own them.
class TtsTraceListenerList : public TLockableObject {
 public:
  // The new index, or -1 when the listener is in the list already.
  int RegisterListener(TtsCustomTraceListener* AListener);
  bool UnRegisterListener(TtsCustomTraceListener* AListener);
  TtsCustomTraceListener* GetListener(std::u16string_view AName);
  bool Contains(const TtsCustomTraceListener* AListener);
  // Without the lock: a tracing thread that holds the other list's lock asks for it.
  size_t Count() const { return FCount.load(std::memory_order_acquire); }
  // Calls AVisit for each listener under the list's lock.
  template <class TVisit>
  void ForEach(TVisit&& AVisit) {
    TLockGuard guard(*this);
    for (size_t i = 0; i < FList.size(); ++i) {
      if (!AVisit(*FList[i])) break;
    }
  }

 private:
  std::vector<TtsCustomTraceListener*> FList;
  std::atomic<size_t> FCount{0};
};

// Feeds the ordinary listeners from the queue on a thread of its own.
class TtsListenerThread {
 public:
  explicit TtsListenerThread(TTraceSystem& ATraceSystem);
  ~TtsListenerThread();

  // Asks for a drain pass.
  void TraceExecute();
  // Asks for a drain pass and waits until one that began after the request has ended, so
  // that everything queued before the call has been handed on. Called on the listener
  // thread itself (a listener that flushes) it returns at once.
  void WaitCompletion();
  void Terminate();
  bool Terminated() const { return FTerminated.load(); }

 private:
  void Execute();

  TTraceSystem& FTraceSystem;
  std::mutex FLock;
  std::condition_variable FSignal;
  // Passes are counted: a request asks for the next one, and a waiter waits for the pass
  // that took up its request, not for one that was already running.
  uint64_t FRequested = 0;
  uint64_t FCompleted = 0;
  std::atomic<bool> FTerminated{false};
  std::thread FThread;
};

// The process's trace system: sources, the priority listeners called on the tracing thread,
// and the ordinary listeners fed through a queue by the listener thread.
class TTraceSystem {
 public:
  TTraceSystem();
  ~TTraceSystem();
  TTraceSystem(const TTraceSystem&) = delete;
  TTraceSystem& operator=(const TTraceSystem&) = delete;

  // Finds or makes the source and refreshes its enabled flag from the configuration.
  TtsTraceSource& TraceSource(std::u16string_view ASourceName);

  // The index in the chosen list, or -1 for no listener or one already in that list.
  // Raises when a listener of that name (ignoring case) is registered already.
  int AddListener(TtsCustomTraceListener* AListener, bool APriority);
  void RemoveListener(TtsCustomTraceListener* AListener);
  // The priority list first, then the ordinary one.
  TtsCustomTraceListener* GetListener(std::u16string_view AName);

  // Not owned. Attaching applies every item at once; nullptr detaches. The owner detaches
  // the configuration before freeing it, and the system does not touch it when it goes.
  TtsCustomConfiguration* Configuration() const { return FConfiguration; }
  void SetConfiguration(TtsCustomConfiguration* AConfiguration);

  // Stamps the object and hands it to the listeners.
  void ProcessTrace(std::unique_ptr<TTraceObject> ATraceObject);
  void Flush();

 private:
  friend class TtsListenerThread;

  void ConfigurationItemChanged(TtsConfigurationItem& AItem);
  // One pass of the listener thread over the queue.
  void DrainQueue(const TtsListenerThread& AThread);
  std::unique_ptr<TTraceObject> TakeQueued();

  TLockableObject FSourcesLock;
  std::vector<std::unique_ptr<TtsTraceSource>> FTraceSources;
  TtsTraceListenerList FPriorityListeners;
  TtsTraceListenerList FOtherListeners;
  std::mutex FQueueLock;
  std::deque<std::unique_ptr<TTraceObject>> FTraceQueue;
  std::mutex FThreadLock;
  std::unique_ptr<TtsListenerThread> FListenerThread;
  TtsCustomConfiguration* FConfiguration = nullptr;
};

// The process-wide trace system, made on first use.
TTraceSystem& TraceSystem();
// The process's source of that name (ignoring case).
TtsTraceSource& TraceSource(std::u16string_view AName);

// The calling thread's activity path: the identifiers of its open activities joined by "/".
const std::u16string& CurrentActivityPath();

}  // namespace kw::trace
