#include "trace/ListenerThread.h"

#include "trace/TraceSystem.h"

namespace kw::trace {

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

}  // namespace kw::trace
