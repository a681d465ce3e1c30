#include "trace/TraceSystem.h"

#include <new>
#include <utility>

#include "trace/ListenerThread.h"
#include "trace/TraceObject.h"
#include "util/Clock.h"
#include "util/Exceptions.h"
#include "util/ProcessRegistry.h"
#include "util/TextConversion.h"
#include "util/TextFormat.h"

namespace kw::trace {

namespace {

class TProcessTraceSystem : public TTraceSystem {
 public:
  TProcessTraceSystem() : TTraceSystem(TSourcesOutlive{}) {}
};

using TSourceList = std::vector<std::unique_ptr<TtsTraceSource>>;

// Where the process-wide system leaves its sources when it goes. Never destroyed, and
// filled without allocating: call sites keep pointers to the sources in statics that
// outlast the system.
alignas(TSourceList) unsigned char KeptSources[sizeof(TSourceList)];

}  // namespace

TTraceSystem& TraceSystem() {
  // Made on first use and freed at program end, after everything made later has gone; from
  // then on there is none.
  TTraceSystem* system = TProcessRegistry<TProcessTraceSystem>::Get();
  if (!system) throw Exception(u"The trace system has gone");
  return *system;
}

TtsTraceSource& TraceSource(std::u16string_view AName) { return TraceSystem().TraceSource(AName); }

TTraceSystem::TTraceSystem() { FSpareObjects.reserve(SpareObjects); }

TTraceSystem::TTraceSystem(TSourcesOutlive) : TTraceSystem() { FSourcesOutlive = true; }

TTraceSystem::~TTraceSystem() {
  // The thread first: it may be in the middle of a pass over the queue.
  FListenerThread.reset();
  FTraceQueue.clear();
  // The listeners belong to others and may outlive the system.
  for (auto* list : {&FPriorityListeners, &FOtherListeners}) {
    list->ForEach([](TtsCustomTraceListener& AListener) {
      AListener.FTraceSystem = nullptr;
      return true;
    });
  }
  if (!FSourcesOutlive) return;
  TLockableObject::TLockGuard guard(FSourcesLock);
  for (const auto& source : FTraceSources) {
    source->FEnabled.store(false, std::memory_order_relaxed);
    source->FTraceSystem = nullptr;
  }
  new (KeptSources) TSourceList(std::move(FTraceSources));
}

TtsTraceSource& TTraceSystem::TraceSource(std::u16string_view ASourceName) {
  TLockableObject::TLockGuard guard(FSourcesLock);
  TtsTraceSource* source = nullptr;
  for (const auto& candidate : FTraceSources) {
    if (SameText(candidate->Name(), ASourceName)) {
      source = candidate.get();
      break;
    }
  }
  if (!source) {
    FTraceSources.push_back(std::unique_ptr<TtsTraceSource>(new TtsTraceSource(this, ASourceName)));
    source = FTraceSources.back().get();
  }
  source->FEnabled.store(
      FConfiguration ? FConfiguration->GetItem(itTraceSource, ASourceName).Enabled() : true,
      std::memory_order_relaxed);
  return *source;
}

int TTraceSystem::AddListener(TtsCustomTraceListener* AListener, bool APriority) {
  if (!AListener) return -1;
  TtsTraceListenerList& list = APriority ? FPriorityListeners : FOtherListeners;
  if (list.Contains(AListener)) return -1;
  if (FPriorityListeners.GetListener(AListener->Name()) || FOtherListeners.GetListener(AListener->Name())) {
    throw Exception(Format(u"Listener with name %s already exists", {AListener->Name()}));
  }
  if (FConfiguration) {
    // The configuration's items are also read and extended by source lookups on other threads.
    TLockableObject::TLockGuard guard(FSourcesLock);
    AListener->SetEnabled(FConfiguration->GetItem(itListener, AListener->Name()).Enabled());
  }
  const int index = list.RegisterListener(AListener);
  if (index >= 0) AListener->FTraceSystem = this;
  return index;
}

void TTraceSystem::RemoveListener(TtsCustomTraceListener* AListener) {
  if (FPriorityListeners.UnRegisterListener(AListener) || FOtherListeners.UnRegisterListener(AListener)) {
    AListener->FTraceSystem = nullptr;
  }
}

TtsCustomTraceListener* TTraceSystem::GetListener(std::u16string_view AName) {
  if (auto* listener = FPriorityListeners.GetListener(AName)) return listener;
  return FOtherListeners.GetListener(AName);
}

void TTraceSystem::SetConfiguration(TtsCustomConfiguration* AConfiguration) {
  {
    // Source lookups on other threads read the configuration under this lock.
    TLockableObject::TLockGuard guard(FSourcesLock);
    if (FConfiguration) FConfiguration->SetOnItemChanged({});
    FConfiguration = AConfiguration;
  }
  if (!FConfiguration) return;
  FConfiguration->SetOnItemChanged(
      TtsCustomConfiguration::TItemChangedEvent::Bind<&TTraceSystem::ConfigurationItemChanged>(this));
  FConfiguration->Initialize();
}

void TTraceSystem::ConfigurationItemChanged(TtsConfigurationItem& AItem) {
  if (AItem.ItemType() == itTraceSource) {
    TraceSource(AItem.Name());
  } else if (auto* listener = GetListener(AItem.Name())) {
    listener->SetEnabled(AItem.Enabled());
  }
}

bool TTraceSystem::Takes(std::u16string_view ASourceName, TtsEventType AEventType, int32_t AEventID) {
  const auto mayTake = [&](const TtsCustomTraceListener& AListener) {
    return AListener.MayTake(ASourceName, AEventType, AEventID);
  };
  return FPriorityListeners.Any(mayTake) || FOtherListeners.Any(mayTake);
}

std::unique_ptr<TTraceObject> TTraceSystem::NewTraceObject() {
  {
    std::lock_guard lock(FSpareLock);
    if (!FSpareObjects.empty()) {
      auto object = std::move(FSpareObjects.back());
      FSpareObjects.pop_back();
      return object;
    }
  }
  return std::make_unique<TTraceObject>();
}

void TTraceSystem::Recycle(std::unique_ptr<TTraceObject> ATraceObject) {
  if (ATraceObject->TextCapacity() > SpareTextCapacity) return;
  std::lock_guard lock(FSpareLock);
  if (FSpareObjects.size() < SpareObjects) FSpareObjects.push_back(std::move(ATraceObject));
}

void TTraceSystem::ProcessTrace(std::unique_ptr<TTraceObject> ATraceObject) {
  ATraceObject->SetTimeStamp(Now());
  ATraceObject->SetActivityID(CurrentActivityPath());
  FPriorityListeners.ForEach([&](TtsCustomTraceListener& AListener) {
    AListener.Trace(*ATraceObject);
    return true;
  });
  if (FOtherListeners.Count() == 0) {
    Recycle(std::move(ATraceObject));
    return;
  }
  {
    std::lock_guard lock(FQueueLock);
    FTraceQueue.push_back(std::move(ATraceObject));
  }
  std::lock_guard lock(FThreadLock);
  if (!FListenerThread) FListenerThread = std::make_unique<TtsListenerThread>(*this);
  FListenerThread->TraceExecute();
}

std::unique_ptr<TTraceObject> TTraceSystem::TakeQueued() {
  std::lock_guard lock(FQueueLock);
  if (FTraceQueue.empty()) return nullptr;
  auto object = std::move(FTraceQueue.front());
  FTraceQueue.pop_front();
  return object;
}

void TTraceSystem::DrainQueue(const TtsListenerThread& AThread) {
  while (auto object = TakeQueued()) {
    bool listened = false;
    FOtherListeners.ForEach([&](TtsCustomTraceListener& AListener) {
      listened = true;
      if (AThread.Terminated()) return false;
      AListener.Trace(*object);
      return true;
    });
    if (!listened || AThread.Terminated()) return;
    Recycle(std::move(object));
  }
}

void TTraceSystem::Flush() {
  FPriorityListeners.ForEach([](TtsCustomTraceListener& AListener) {
    AListener.Flush();
    return true;
  });
  TtsListenerThread* thread;
  {
    // Not held while waiting: the listener thread may itself trace, which takes this lock.
    std::lock_guard lock(FThreadLock);
    thread = FListenerThread.get();
  }
  if (thread) thread->WaitCompletion();
  FOtherListeners.ForEach([](TtsCustomTraceListener& AListener) {
    AListener.Flush();
    return true;
  });
}

}  // namespace kw::trace
