#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "trace/TraceConfiguration.h"
#include "trace/TraceListener.h"
#include "trace/TraceListenerList.h"
#include "trace/TraceSource.h"
#include "util/LockableObjects.h"

namespace kw::trace {

class TTraceObject;
class TtsListenerThread;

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

  // Whether any listener, priority or ordinary, may take an event of that source, type and
  // identifier (enabled, and its filter's MayAccept agrees). Sources build the trace object
  // only when one may; the listeners' own Trace still decides on the object.
  bool Takes(std::u16string_view ASourceName, TtsEventType AEventType, int32_t AEventID);
  // An object to fill for ProcessTrace: one that an earlier event left, or a new one. Its
  // fields hold what that event set; the caller sets them all.
  std::unique_ptr<TTraceObject> NewTraceObject();
  // Stamps the object and hands it to the listeners.
  void ProcessTrace(std::unique_ptr<TTraceObject> ATraceObject);
  void Flush();

 protected:
  // For the process-wide system: when it goes its sources are switched off but not freed,
  // since call sites keep pointers to them past its end.
  struct TSourcesOutlive {};
  explicit TTraceSystem(TSourcesOutlive);

 private:
  friend class TtsListenerThread;

  void ConfigurationItemChanged(TtsConfigurationItem& AItem);
  // One pass of the listener thread over the queue.
  void DrainQueue(const TtsListenerThread& AThread);
  std::unique_ptr<TTraceObject> TakeQueued();
  // Keeps the object of a handled event for a later one: a few of them, each holding room
  // for no more than SpareTextCapacity characters of text; the others are freed.
  void Recycle(std::unique_ptr<TTraceObject> ATraceObject);

  static constexpr size_t SpareObjects = 4;
  static constexpr size_t SpareTextCapacity = 4096;

  TLockableObject FSourcesLock;
  std::vector<std::unique_ptr<TtsTraceSource>> FTraceSources;
  TtsTraceListenerList FPriorityListeners;
  TtsTraceListenerList FOtherListeners;
  std::mutex FSpareLock;
  std::vector<std::unique_ptr<TTraceObject>> FSpareObjects;
  std::mutex FQueueLock;
  std::deque<std::unique_ptr<TTraceObject>> FTraceQueue;
  std::mutex FThreadLock;
  std::unique_ptr<TtsListenerThread> FListenerThread;
  TtsCustomConfiguration* FConfiguration = nullptr;
  bool FSourcesOutlive = false;
};

// The process-wide trace system, made on first use. Raises once it has gone at program end.
TTraceSystem& TraceSystem();
// The process's source of that name (ignoring case). Raises once the system has gone.
TtsTraceSource& TraceSource(std::u16string_view AName);

}  // namespace kw::trace
