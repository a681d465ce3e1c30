#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace kw::trace {

class TTraceSystem;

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

}  // namespace kw::trace
