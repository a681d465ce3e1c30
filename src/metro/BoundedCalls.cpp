#include "metro/BoundedCalls.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <unordered_map>

#include "util/Clock.h"

namespace kw::metro {

namespace {

// How often a caller that waits looks whether the calls were interrupted.
constexpr auto InterruptionLookMs = std::chrono::milliseconds(20);
// Applications remembered at most; beyond them the oldest that answers again is forgotten.
constexpr size_t RememberedApplications = 256;

bool Due(uint32_t ANow, uint32_t AWhen) { return static_cast<int32_t>(ANow - AWhen) >= 0; }

}  // namespace

struct TBoundedCalls::TSlot {
  std::mutex Lock;
  std::condition_variable Done;
  // Under Lock.
  bool Finished = false;
  bool GivenUp = false;
  TApplication Current;
  // When the job went on to Current.
  std::chrono::steady_clock::time_point Entered;
};

// The applications whose calls timed out, shared with the workers (a job asks it as it goes
// from one application to the next).
class TBoundedCalls::THungApplications {
 public:
  THungApplications(uint32_t AProbeIntervalMs, uint32_t AMaxProbeIntervalMs,
                    std::function<bool(const TApplication&)> AAnswers)
      : FProbeIntervalMs(std::max<uint32_t>(AProbeIntervalMs, 1)),
        FMaxProbeIntervalMs(std::max(AMaxProbeIntervalMs, FProbeIntervalMs)),
        FAnswers(std::move(AAnswers)) {}

  bool Skipped(const TApplication& AApplication) {
    if (AApplication.Key == 0) return false;
    TApplication asked;
    {
      std::lock_guard lock(FLock);
      auto entry = FEntries.find(AApplication.Key);
      if (entry == FEntries.end() || !entry->second.Hung) return false;
      const uint32_t now = TickCount();
      if (!Due(now, entry->second.NextProbe)) return true;
      // This caller asks; the others skip meanwhile, and the next ask waits longer.
      entry->second.Interval = std::min(entry->second.Interval * 2, FMaxProbeIntervalMs);
      entry->second.NextProbe = now + entry->second.Interval;
      asked = AApplication.Probe ? AApplication : entry->second.Application;
    }
    bool answers = true;
    try {
      if (FAnswers) answers = FAnswers(asked);
    } catch (...) {
      answers = false;
    }
    if (!answers) return true;
    std::lock_guard lock(FLock);
    if (auto entry = FEntries.find(AApplication.Key); entry != FEntries.end()) entry->second.Hung = false;
    return false;
  }

  void TimedOut(const TApplication& AApplication) {
    if (AApplication.Key == 0) return;
    std::lock_guard lock(FLock);
    auto entry = FEntries.find(AApplication.Key);
    if (entry == FEntries.end()) {
      if (FEntries.size() >= RememberedApplications) Forget();
      entry = FEntries.emplace(AApplication.Key, TEntry{}).first;
      entry->second.Interval = FProbeIntervalMs;
    } else {
      // It answered the question but not the call: it waits longer before it is asked again.
      entry->second.Interval = std::min(entry->second.Interval * 2, FMaxProbeIntervalMs);
    }
    entry->second.Hung = true;
    entry->second.Application = AApplication;
    entry->second.NextProbe = TickCount() + entry->second.Interval;
  }

  // A call into it ended in time: it is an application like any other again.
  void Answered(const TApplication& AApplication) {
    if (AApplication.Key == 0) return;
    std::lock_guard lock(FLock);
    FEntries.erase(AApplication.Key);
  }

 private:
  struct TEntry {
    bool Hung = false;
    uint32_t NextProbe = 0;
    uint32_t Interval = 0;
    TApplication Application;
  };

  // Under FLock.
  void Forget() {
    auto answering =
        std::find_if(FEntries.begin(), FEntries.end(), [](const auto& A) { return !A.second.Hung; });
    FEntries.erase(answering != FEntries.end() ? answering : FEntries.begin());
  }

  const uint32_t FProbeIntervalMs;
  const uint32_t FMaxProbeIntervalMs;
  const std::function<bool(const TApplication&)> FAnswers;
  std::mutex FLock;
  std::unordered_map<uint64_t, TEntry> FEntries;
};

// What the pool and its workers share: a worker given up on may outlive the pool.
struct TBoundedCalls::TShared {
  TShared(const TSettings& ASettings)
      : Hung(ASettings.ProbeIntervalMs, ASettings.MaxProbeIntervalMs, ASettings.Answers),
        ThreadStart(ASettings.ThreadStart),
        ThreadEnd(ASettings.ThreadEnd) {}

  THungApplications Hung;
  const std::function<void()> ThreadStart;
  const std::function<void()> ThreadEnd;
  std::atomic<uint64_t> Calls{0};
  std::atomic<uint64_t> TimedOut{0};
  std::atomic<uint64_t> Refused{0};
  std::mutex Lock;
  std::condition_variable Changed;
  // Under Lock.
  size_t Workers = 0;
  size_t GivenUp = 0;
};

struct TBoundedCalls::TWorker {
  std::mutex Lock;
  std::condition_variable Wake;
  // Under Lock.
  TJob Job;
  std::shared_ptr<TSlot> Slot;
  bool Quit = false;
  // The pool's alone: joined when the pool ends, detached when the worker is given up on.
  std::thread Thread;

  static void Run(std::shared_ptr<TShared> AShared, std::shared_ptr<TWorker> AWorker) noexcept;
};

bool TBoundedCalls::TScope::Enter(const TApplication& AApplication) {
  if (FHung.Skipped(AApplication)) return false;
  std::lock_guard lock(FSlot.Lock);
  FSlot.Current = AApplication;
  FSlot.Entered = std::chrono::steady_clock::now();
  return true;
}

void TBoundedCalls::TWorker::Run(std::shared_ptr<TShared> AShared,
                                 std::shared_ptr<TWorker> AWorker) noexcept {
  TShared& shared = *AShared;
  TWorker& worker = *AWorker;
  try {
    if (shared.ThreadStart) shared.ThreadStart();
  } catch (...) {
  }
  bool givenUp = false;
  while (!givenUp) {
    TJob job;
    std::shared_ptr<TSlot> slot;
    {
      std::unique_lock lock(worker.Lock);
      worker.Wake.wait(lock, [&] { return worker.Job || worker.Quit; });
      if (!worker.Job) break;
      job = std::move(worker.Job);
      worker.Job = nullptr;
      slot = std::move(worker.Slot);
    }
    try {
      TScope scope(*slot, shared.Hung);
      job(scope);
    } catch (...) {
      // The call's error is its failure; it reaches nobody.
    }
    // What the job held goes before the caller hears that it ended.
    job = nullptr;
    std::lock_guard lock(slot->Lock);
    slot->Finished = true;
    givenUp = slot->GivenUp;
    slot->Done.notify_all();
  }
  try {
    if (shared.ThreadEnd) shared.ThreadEnd();
  } catch (...) {
  }
  std::lock_guard lock(shared.Lock);
  --shared.Workers;
  if (givenUp) --shared.GivenUp;
  shared.Changed.notify_all();
}

TBoundedCalls::TBoundedCalls(TSettings ASettings)
    : FSettings(std::move(ASettings)), FShared(std::make_shared<TShared>(FSettings)) {}

TBoundedCalls::~TBoundedCalls() {
  std::vector<std::shared_ptr<TWorker>> idle;
  {
    std::lock_guard lock(FLock);
    idle.swap(FIdle);
  }
  for (const auto& worker : idle) {
    {
      std::lock_guard lock(worker->Lock);
      worker->Quit = true;
    }
    worker->Wake.notify_all();
    if (worker->Thread.joinable()) worker->Thread.join();
  }
}

std::shared_ptr<TBoundedCalls::TWorker> TBoundedCalls::TakeWorker() {
  {
    std::lock_guard lock(FLock);
    if (!FIdle.empty()) {
      auto worker = std::move(FIdle.back());
      FIdle.pop_back();
      return worker;
    }
  }
  {
    std::lock_guard lock(FShared->Lock);
    if (FShared->Workers >= FSettings.MaxWorkers) return nullptr;
    ++FShared->Workers;
  }
  try {
    auto worker = std::make_shared<TWorker>();
    worker->Thread = std::thread(&TWorker::Run, FShared, worker);
    return worker;
  } catch (...) {
    std::lock_guard lock(FShared->Lock);
    --FShared->Workers;
    return nullptr;
  }
}

void TBoundedCalls::ReturnWorker(std::shared_ptr<TWorker> AWorker) {
  std::lock_guard lock(FLock);
  FIdle.push_back(std::move(AWorker));
}

bool TBoundedCalls::Skipped(const TApplication& AApplication) { return FShared->Hung.Skipped(AApplication); }

bool TBoundedCalls::Run(const TApplication& AApplication, TJob AJob, TKind AKind) {
  TShared& shared = *FShared;
  shared.Calls.fetch_add(1, std::memory_order_relaxed);
  const auto interrupted = [this] { return FSettings.Interruption && FSettings.Interruption->Interrupted(); };
  const bool interruptedBefore = interrupted();
  if (!AJob || (interruptedBefore && AKind == TKind::Ordinary) || Skipped(AApplication)) {
    shared.Refused.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  std::shared_ptr<TWorker> worker = TakeWorker();
  if (!worker) {
    shared.Refused.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  auto slot = std::make_shared<TSlot>();
  slot->Current = AApplication;
  slot->Entered = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(worker->Lock);
    worker->Slot = slot;
    worker->Job = std::move(AJob);
  }
  worker->Wake.notify_all();

  const uint32_t timeout =
      interruptedBefore ? std::min(FSettings.TimeoutMs, CleanupTimeoutMs) : FSettings.TimeoutMs;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
  bool interruptedMeanwhile = false;
  std::unique_lock lock(slot->Lock);
  while (!slot->Finished) {
    if (AKind == TKind::Ordinary && interrupted()) {
      interruptedMeanwhile = true;
      break;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    slot->Done.wait_for(lock,
                        std::min<std::chrono::steady_clock::duration>(deadline - now, InterruptionLookMs));
  }
  if (slot->Finished) {
    const TApplication answered = slot->Current;
    lock.unlock();
    ReturnWorker(std::move(worker));
    shared.Hung.Answered(answered);
    return true;
  }
  slot->GivenUp = true;
  const TApplication hung = slot->Current;
  // A job that went through many applications, each answering, may run out of time in the
  // last one: that one is taken for hung only when it had much of the time to itself.
  const bool longInIt =
      std::chrono::steady_clock::now() - slot->Entered >= std::chrono::milliseconds(timeout / 2);
  lock.unlock();
  // The worker is the call's from now on; it ends when the call returns.
  worker->Thread.detach();
  {
    std::lock_guard sharedLock(shared.Lock);
    ++shared.GivenUp;
  }
  shared.TimedOut.fetch_add(1, std::memory_order_relaxed);
  // A call cut short by the stop says nothing about the application.
  if (!interruptedMeanwhile && longInIt) shared.Hung.TimedOut(hung);
  return false;
}

TBoundedCalls::TCounts TBoundedCalls::Counts() {
  TCounts counts;
  counts.Calls = FShared->Calls.load(std::memory_order_relaxed);
  counts.TimedOut = FShared->TimedOut.load(std::memory_order_relaxed);
  counts.Refused = FShared->Refused.load(std::memory_order_relaxed);
  std::lock_guard lock(FShared->Lock);
  counts.Workers = FShared->Workers;
  counts.GivenUp = FShared->GivenUp;
  return counts;
}

bool TBoundedCalls::WaitUntilNoneGivenUp(uint32_t ATimeoutMs) {
  std::unique_lock lock(FShared->Lock);
  return FShared->Changed.wait_for(lock, std::chrono::milliseconds(ATimeoutMs),
                                   [this] { return FShared->GivenUp == 0; });
}

}  // namespace kw::metro
