#include "metro/DeliveryLanes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "support/Gate.h"
#include "util/ScopeExit.h"

namespace kw::metro {
namespace {

using namespace std::chrono_literals;

using kw::test::TGate;

// What the jobs did, in the order they did it.
class TRecord {
 public:
  void Add(int AValue) {
    std::lock_guard lock(FLock);
    FValues.push_back(AValue);
    FChanged.notify_all();
  }
  std::vector<int> Values() {
    std::lock_guard lock(FLock);
    return FValues;
  }
  bool WaitForCount(size_t ACount) {
    std::unique_lock lock(FLock);
    return FChanged.wait_for(lock, 30s, [&] { return FValues.size() >= ACount; });
  }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  std::vector<int> FValues;
};

TEST(DeliveryLanes, AJobThatDoesNotEndHoldsUpItsOwnLaneAndNoOther) {
  TGate gate;
  auto open = ScopeExit([&]() noexcept { gate.Open(); });
  TRecord hung, other;
  TDeliveryLanes lanes({});
  ASSERT_TRUE(lanes.Post(1, [&] { gate.Wait(); }));
  ASSERT_TRUE(lanes.Post(1, [&] { hung.Add(1); }));
  ASSERT_TRUE(gate.WaitUntilWaiting(1));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(lanes.Post(2, [&, i] { other.Add(i); }));
  ASSERT_TRUE(other.WaitForCount(5));
  EXPECT_EQ(other.Values(), (std::vector<int>{0, 1, 2, 3, 4})) << "in the order posted";
  EXPECT_TRUE(hung.Values().empty()) << "behind the job that does not end";
  EXPECT_FALSE(lanes.WaitIdle(50));
  gate.Open();
  ASSERT_TRUE(hung.WaitForCount(1));
  EXPECT_TRUE(lanes.WaitIdle(30000));
}

TEST(DeliveryLanes, WhatComesBeyondTheCapacityIsDroppedAndEachOverflowSaidOnce) {
  TGate gate;
  auto open = ScopeExit([&]() noexcept { gate.Open(); });
  std::atomic<int> overflows{0};
  TDeliveryLanes::TSettings settings;
  settings.Capacity = 3;
  settings.OnOverflow = [&] { ++overflows; };
  TDeliveryLanes lanes(settings);
  TRecord record;
  ASSERT_TRUE(lanes.Post(1, [&] { gate.Wait(); }));
  ASSERT_TRUE(gate.WaitUntilWaiting(1));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(lanes.Post(1, [&, i] { record.Add(i); }));
  for (int i = 3; i < 10; ++i) EXPECT_FALSE(lanes.Post(2, [&, i] { record.Add(i); }));
  EXPECT_EQ(overflows, 1);
  gate.Open();
  ASSERT_TRUE(lanes.WaitIdle(30000));
  EXPECT_EQ(record.Values(), (std::vector<int>{0, 1, 2}));
  // Room again ended the overflow: the next one is said again.
  TGate again;
  auto openAgain = ScopeExit([&]() noexcept { again.Open(); });
  ASSERT_TRUE(lanes.Post(1, [&] { again.Wait(); }));
  ASSERT_TRUE(again.WaitUntilWaiting(1));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(lanes.Post(1, [] {}));
  EXPECT_FALSE(lanes.Post(1, [] {}));
  EXPECT_FALSE(lanes.Post(1, [] {}));
  EXPECT_EQ(overflows, 2);
  again.Open();
  EXPECT_TRUE(lanes.WaitIdle(30000));
}

TEST(DeliveryLanes, LanesBeyondTheirNumberAreDropped) {
  TGate gate;
  auto open = ScopeExit([&]() noexcept { gate.Open(); });
  TDeliveryLanes::TSettings settings;
  settings.MaxLanes = 2;
  TDeliveryLanes lanes(settings);
  ASSERT_TRUE(lanes.Post(1, [&] { gate.Wait(); }));
  ASSERT_TRUE(lanes.Post(2, [&] { gate.Wait(); }));
  ASSERT_TRUE(gate.WaitUntilWaiting(2));
  EXPECT_FALSE(lanes.Post(3, [] {}));
  EXPECT_TRUE(lanes.Post(2, [] {})) << "a lane that has its thread takes more";
  gate.Open();
  ASSERT_TRUE(lanes.WaitIdle(30000));
  EXPECT_TRUE(lanes.Post(3, [] {})) << "the lanes that ended make room";
  EXPECT_TRUE(lanes.WaitIdle(30000));
}

TEST(DeliveryLanes, TheStopDropsWhatWaitsAndIsBoundedByAJobThatDoesNotEnd) {
  // Shared with the job, which runs on after the lanes have gone.
  const auto gate = std::make_shared<TGate>();
  auto open = ScopeExit([gate]() noexcept { gate->Open(); });
  const auto record = std::make_shared<TRecord>();
  TDeliveryLanes::TSettings settings;
  settings.EndTimeoutMs = 0;
  auto lanes = std::make_unique<TDeliveryLanes>(settings);
  ASSERT_TRUE(lanes->Post(1, [gate] { gate->Wait(); }));
  ASSERT_TRUE(lanes->Post(1, [record] { record->Add(1); }));
  ASSERT_TRUE(gate->WaitUntilWaiting(1));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(lanes->Stop(200));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 190ms);
  EXPECT_FALSE(lanes->Post(2, [record] { record->Add(2); })) << "stopped";
  // The lanes go while the job still runs; it ends later, touching nothing of theirs.
  lanes.reset();
  gate->Open();
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(record->Values().empty()) << "no job starts after the stop";
}

// The lanes' owner may end inside a job, on a lane's own thread: the end neither waits for
// that thread nor frees what it still uses.
TEST(DeliveryLanes, TheLanesMayEndOnTheirOwnThread) {
  struct TOwner {
    TDeliveryLanes Lanes{{}};
  };
  auto owner = std::make_shared<TOwner>();
  TRecord record;
  std::weak_ptr<TOwner> watched = owner;
  ASSERT_TRUE(owner->Lanes.Post(7, [held = owner, &record]() mutable {
    record.Add(held->Lanes.OnLaneThread() ? 1 : 0);
    held.reset();
  }));
  owner.reset();
  ASSERT_TRUE(record.WaitForCount(1));
  EXPECT_EQ(record.Values(), std::vector<int>{1});
  for (int i = 0; i < 300 && !watched.expired(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(watched.expired());
}

TEST(DeliveryLanes, EachLanesThreadRunsTheStartAndEndHooks) {
  std::atomic<int> started{0}, ended{0};
  TDeliveryLanes::TSettings settings;
  settings.ThreadStart = [&] { ++started; };
  settings.ThreadEnd = [&] { ++ended; };
  {
    TDeliveryLanes lanes(settings);
    for (int lane = 0; lane < 3; ++lane) ASSERT_TRUE(lanes.Post(lane, [] {}));
    ASSERT_TRUE(lanes.Stop(30000));
  }
  EXPECT_GE(started, 1);
  EXPECT_EQ(started, ended);
}

}  // namespace
}  // namespace kw::metro
