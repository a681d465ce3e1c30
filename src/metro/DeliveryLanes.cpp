#include "metro/DeliveryLanes.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace kw::metro {

struct TDeliveryLanes::TShared {
  explicit TShared(TSettings ASettings) : Settings(std::move(ASettings)) {}

  const TSettings Settings;
  std::mutex Lock;
  std::condition_variable Changed;
  // Everything below is under Lock. A lane is in Lanes while its thread runs.
  std::unordered_map<uint64_t, std::deque<TJob>> Lanes;
  size_t Waiting = 0;
  int Busy = 0;
  int Threads = 0;
  bool Overflow = false;
  bool Stopping = false;
};

namespace {

// The lanes whose thread this is; a plain pointer, so that nothing is left for the thread's
// end to destroy.
thread_local const void* CurrentLanes = nullptr;

}  // namespace

TDeliveryLanes::TDeliveryLanes(TSettings ASettings)
    : FShared(std::make_shared<TShared>(std::move(ASettings))) {}

TDeliveryLanes::~TDeliveryLanes() { Stop(FShared->Settings.EndTimeoutMs); }

bool TDeliveryLanes::OnLaneThread() const { return CurrentLanes == FShared.get(); }

bool TDeliveryLanes::Post(uint64_t ALane, TJob AJob, bool AOverCapacity) {
  TShared& shared = *FShared;
  bool firstDropped = false;
  {
    std::lock_guard lock(shared.Lock);
    if (shared.Stopping) return false;
    const auto lane = shared.Lanes.find(ALane);
    bool taken = false;
    if (shared.Waiting < shared.Settings.Capacity || AOverCapacity) {
      try {
        if (lane != shared.Lanes.end()) {
          lane->second.push_back(std::move(AJob));
          taken = true;
        } else if (shared.Lanes.size() < shared.Settings.MaxLanes) {
          // The thread waits for the lock before it looks at its lane, and ends at once when it
          // finds none (the job could not be stored).
          ++shared.Threads;
          try {
            std::thread(&TDeliveryLanes::RunLane, FShared, ALane).detach();
          } catch (...) {
            --shared.Threads;
            throw;
          }
          shared.Lanes[ALane].push_back(std::move(AJob));
          taken = true;
        }
      } catch (...) {
        // No memory or no thread: dropped as in an overflow.
      }
    }
    if (taken) {
      ++shared.Waiting;
      if (!AOverCapacity) shared.Overflow = false;
      return true;
    }
    firstDropped = !shared.Overflow;
    shared.Overflow = true;
  }
  if (firstDropped && shared.Settings.OnOverflow) shared.Settings.OnOverflow();
  return false;
}

void TDeliveryLanes::RunLane(std::shared_ptr<TShared> AShared, uint64_t ALane) noexcept {
  TShared& shared = *AShared;
  CurrentLanes = &shared;
  try {
    if (shared.Settings.ThreadStart) shared.Settings.ThreadStart();
  } catch (...) {
    // The jobs run without it, as they would on a thread that could not join.
  }
  std::unique_lock lock(shared.Lock);
  std::deque<TJob> left;
  for (;;) {
    auto lane = shared.Lanes.find(ALane);
    if (shared.Stopping || lane == shared.Lanes.end() || lane->second.empty()) {
      // Gone from the map in the same hold of the lock that finds it idle: a job posted from
      // now on starts a new thread, and a wait for idle lanes finds this one gone.
      if (lane != shared.Lanes.end()) {
        left.swap(lane->second);
        shared.Waiting -= left.size();
        shared.Lanes.erase(lane);
      }
      shared.Changed.notify_all();
      break;
    }
    TJob job = std::move(lane->second.front());
    lane->second.pop_front();
    --shared.Waiting;
    ++shared.Busy;
    lock.unlock();
    try {
      job();
    } catch (...) {
      // A delivery's error ends that delivery alone.
    }
    // What the job holds goes here, outside the lock: it may be the lanes' owner.
    job = nullptr;
    lock.lock();
    --shared.Busy;
  }
  lock.unlock();
  left.clear();
  try {
    if (shared.Settings.ThreadEnd) shared.Settings.ThreadEnd();
  } catch (...) {
  }
  lock.lock();
  --shared.Threads;
  shared.Changed.notify_all();
  lock.unlock();
  CurrentLanes = nullptr;
}

bool TDeliveryLanes::WaitIdle(uint32_t ATimeoutMs) {
  TShared& shared = *FShared;
  const int own = OnLaneThread() ? 1 : 0;
  std::unique_lock lock(shared.Lock);
  return shared.Changed.wait_for(lock, std::chrono::milliseconds(ATimeoutMs),
                                 [&] { return shared.Waiting == 0 && shared.Busy <= own; });
}

bool TDeliveryLanes::Stop(uint32_t ATimeoutMs) {
  TShared& shared = *FShared;
  const int own = OnLaneThread() ? 1 : 0;
  std::vector<std::deque<TJob>> dropped;
  std::unique_lock lock(shared.Lock);
  shared.Stopping = true;
  for (auto& [lane, jobs] : shared.Lanes) {
    shared.Waiting -= jobs.size();
    dropped.push_back(std::move(jobs));
    jobs.clear();
  }
  shared.Changed.notify_all();
  // The jobs that never ran go outside the lock, for the same reason a job's captures do.
  lock.unlock();
  dropped.clear();
  lock.lock();
  return shared.Changed.wait_for(lock, std::chrono::milliseconds(ATimeoutMs),
                                 [&] { return shared.Threads <= own; });
}

}  // namespace kw::metro
