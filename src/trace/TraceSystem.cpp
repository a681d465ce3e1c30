#include "trace/TraceSystem.h"

#include <algorithm>

#include "trace/TraceObject.h"
#include "trace/TraceText.h"
#include "util/Clock.h"
#include "util/Exceptions.h"
#include "util/FileLocations.h"
#include "util/TextConversion.h"
#include "util/TextFormat.h"

namespace kw::trace {

namespace {

thread_local std::u16string ActivityPath;


// The profile folder as masking needs it: kept once found, asked again while the shell
// gives none.
std::u16string_view MaskedProfile() {
  static std::mutex lock;
  static std::u16string profile;
  static std::atomic<bool> found{false};
  if (found.load(std::memory_order_acquire)) return profile;
  std::lock_guard guard(lock);
  if (!found.load(std::memory_order_relaxed)) {
    profile = ProfileFolder();
    if (profile.empty()) return {};
    found.store(true, std::memory_order_release);
  }
  return profile;
}

}  // namespace

TTraceSystem& TraceSystem() {
  // Made on first use and freed at program end, after everything made later has gone.
  static TTraceSystem system;
  return system;
}

TtsTraceSource& TraceSource(std::u16string_view AName) { return TraceSystem().TraceSource(AName); }

const std::u16string& CurrentActivityPath() { return ActivityPath; }

void TtsTraceSource::Trace(TtsEventType AEventType, int32_t AEventID, std::u16string_view AMessage,
                           std::initializer_list<TTraceArg> AArgs) noexcept {
  if (!FTraceSystem || !Enabled()) return;
  try {
    auto object = std::make_unique<TTraceObject>();
    object->SetSourceName(FName);
    object->SetEventType(static_cast<int32_t>(AEventType));
    object->SetEventID(AEventID);
    object->SetMessage(MaskProfile(AMessage, MaskedProfile()));
    object->SetArguments(AArgs, MaskedProfile());
    FTraceSystem->ProcessTrace(std::move(object));
  } catch (...) {
    // Tracing never fails its caller; the event is lost.
  }
}

std::u16string TtsTraceSource::BeginActivity(std::u16string_view AActivityID) {
  std::u16string id = AActivityID.empty() ? NewActivityID() : std::u16string(AActivityID);
  if (!ActivityPath.empty()) ActivityPath += u'/';
  ActivityPath += id;
  Trace(etInfo, 0, u">>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>");
  return id;
}

void TtsTraceSource::EndActivity() {
  Trace(etInfo, 0, u"<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<");
  const size_t slash = ActivityPath.rfind(u'/');
  ActivityPath.resize(slash == std::u16string::npos ? 0 : slash);
}

void TtsTraceSource::Flush() {
  if (FTraceSystem) FTraceSystem->Flush();
}

void TtsCustomTraceListener::Unregister() {
  if (TTraceSystem* system = FTraceSystem.load()) system->RemoveListener(this);
}

// A listener that fails loses this event for itself alone: the other listeners still get
// it, and the tracing thread (or the listener thread) goes on.
void TtsCustomTraceListener::Trace(TTraceObject& ATraceObject) {
  TLockGuard guard(*this);
  try {
    if (Enabled() && (!FTraceFilter || FTraceFilter->Accepts(ATraceObject))) DoTrace(ATraceObject);
  } catch (...) {
  }
}

void TtsCustomTraceListener::Flush() {
  TLockGuard guard(*this);
  try {
    if (Enabled()) DoFlush();
  } catch (...) {
  }
}

int TtsTraceListenerList::RegisterListener(TtsCustomTraceListener* AListener) {
  TLockGuard guard(*this);
  if (Contains(AListener)) return -1;
  FList.push_back(AListener);
  FCount = FList.size();
  return static_cast<int>(FList.size()) - 1;
}

bool TtsTraceListenerList::UnRegisterListener(TtsCustomTraceListener* AListener) {
  TLockGuard guard(*this);
  for (auto it = FList.begin(); it != FList.end(); ++it) {
    if (*it == AListener) {
      FList.erase(it);
      FCount = FList.size();
      return true;
    }
  }
  return false;
}

TtsCustomTraceListener* TtsTraceListenerList::GetListener(std::u16string_view AName) {
  TLockGuard guard(*this);
  for (auto* listener : FList) {
    if (SameText(listener->Name(), AName)) return listener;
  }
  return nullptr;
}

bool TtsTraceListenerList::Contains(const TtsCustomTraceListener* AListener) {
  TLockGuard guard(*this);
  return std::find(FList.begin(), FList.end(), AListener) != FList.end();
}

TtsListenerThread::TtsListenerThread(TTraceSystem& ATraceSystem)
    : FTraceSystem(ATraceSystem), FThread([this] { Execute(); }) {}

TtsListenerThread::~TtsListenerThread() {
  Terminate();
  if (FThread.joinable()) FThread.join();
}

void TtsListenerThread::Execute() {
  std::unique_lock lock(FLock);
  while (!FTerminated) {
    FSignal.wait(lock, [this] { return FRequested > FCompleted || FTerminated; });
    if (FTerminated) break;
    const uint64_t pass = FRequested;
    lock.unlock();
    FTraceSystem.DrainQueue(*this);
    lock.lock();
    FCompleted = pass;
    FSignal.notify_all();
  }
  // A waiter must not wait for a pass that will never come.
  FCompleted = FRequested;
  FSignal.notify_all();
}

void TtsListenerThread::TraceExecute() {
  {
    std::lock_guard lock(FLock);
    ++FRequested;
  }
  FSignal.notify_all();
}

void TtsListenerThread::WaitCompletion() {
  if (std::this_thread::get_id() == FThread.get_id()) return;
  std::unique_lock lock(FLock);
  const uint64_t request = ++FRequested;
  FSignal.notify_all();
  FSignal.wait(lock, [&] { return FCompleted >= request || FTerminated; });
}

void TtsListenerThread::Terminate() {
  {
    std::lock_guard lock(FLock);
    FTerminated = true;
  }
  FSignal.notify_all();
  std::this_thread::yield();
}

TTraceSystem::TTraceSystem() = default;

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
  source->FEnabled = FConfiguration ? FConfiguration->GetItem(itTraceSource, ASourceName).Enabled() : true;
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
    if (FConfiguration) FConfiguration->SetOnItemChanged(nullptr);
    FConfiguration = AConfiguration;
  }
  if (!FConfiguration) return;
  FConfiguration->SetOnItemChanged([this](TtsConfigurationItem& AItem) { ConfigurationItemChanged(AItem); });
  FConfiguration->Initialize();
}

void TTraceSystem::ConfigurationItemChanged(TtsConfigurationItem& AItem) {
  if (AItem.ItemType() == itTraceSource) {
    TraceSource(AItem.Name());
  } else if (auto* listener = GetListener(AItem.Name())) {
    listener->SetEnabled(AItem.Enabled());
  }
}

void TTraceSystem::ProcessTrace(std::unique_ptr<TTraceObject> ATraceObject) {
  ATraceObject->SetTimeStamp(Now());
  ATraceObject->SetActivityID(ActivityPath);
  FPriorityListeners.ForEach([&](TtsCustomTraceListener& AListener) {
    AListener.Trace(*ATraceObject);
    return true;
  });
  if (FOtherListeners.Count() == 0) return;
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
