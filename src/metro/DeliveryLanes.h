#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// Where a backend's event delivery runs: in lanes, one per key (an application's thread, say).
// A lane's jobs run in the order they were posted, on a thread of the lane's own while it has
// jobs, so that a job that does not end holds up its own lane and no other. The lanes' threads
// share what they use with the lanes, so that the lanes may end on one of their own threads
// (a job that held the last reference to their owner) without waiting for that thread, and a
// thread left running at the stop touches nothing that has gone.
namespace kw::metro {

class TDeliveryLanes {
 public:
  using TJob = std::function<void()>;

  struct TSettings {
    // Jobs waiting, over all lanes, beyond which Post drops what comes.
    size_t Capacity = 1024;
    // Lanes with a thread at once, beyond which a job for a further lane is dropped.
    size_t MaxLanes = 32;
    // Called on the posting thread, outside every lock, for the first job dropped after one was
    // taken: once per overflow.
    std::function<void()> OnOverflow;
    // Run on each lane's thread as it starts, and as it ends.
    std::function<void()> ThreadStart;
    std::function<void()> ThreadEnd;
    // How long the lanes' end waits for the jobs still under way.
    uint32_t EndTimeoutMs = 5000;
  };

  explicit TDeliveryLanes(TSettings ASettings);
  // Stops, waiting EndTimeoutMs at most for the jobs under way; one that runs on longer goes
  // on, with what it owns, after the lanes have gone.
  ~TDeliveryLanes();
  TDeliveryLanes(const TDeliveryLanes&) = delete;
  TDeliveryLanes& operator=(const TDeliveryLanes&) = delete;

  // False when the job was dropped: the lanes are full, or stopped. A dropped job goes on the
  // calling thread. AOverCapacity: a mark of the caller's own (a flush's) that must not be
  // lost, taken also when the lanes are full.
  bool Post(uint64_t ALane, TJob AJob, bool AOverCapacity = false);
  // True once no job waits or runs (the calling lane's own job aside); false after ATimeoutMs.
  bool WaitIdle(uint32_t ATimeoutMs);
  // No job starts any more, and those waiting go. True once every lane's thread has ended (the
  // calling one aside); false when one still ran after ATimeoutMs.
  bool Stop(uint32_t ATimeoutMs);
  // Whether the calling thread is a lane's of these lanes.
  bool OnLaneThread() const;

 private:
  struct TShared;
  static void RunLane(std::shared_ptr<TShared> AShared, uint64_t ALane) noexcept;

  std::shared_ptr<TShared> FShared;
};

}  // namespace kw::metro
