#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kw::test {

// A gate threads wait at, standing for a call into an application that does not answer: a
// test opens it only once it has shown what it shows (and on its way out, so that nothing
// waits for ever). A waiter that may outlive the test's frame shares the gate.
class TGate {
 public:
  void Wait() {
    std::unique_lock lock(FLock);
    ++FWaiting;
    FChanged.notify_all();
    FChanged.wait(lock, [this] { return FOpen; });
  }
  void Open() {
    std::lock_guard lock(FLock);
    FOpen = true;
    FChanged.notify_all();
  }
  // How many have come to the gate so far.
  int Waiting() {
    std::lock_guard lock(FLock);
    return FWaiting;
  }
  // False when fewer than ACount had come within the tests' generous bound.
  bool WaitUntilWaiting(int ACount) {
    std::unique_lock lock(FLock);
    return FChanged.wait_for(lock, std::chrono::seconds(30), [&] { return FWaiting >= ACount; });
  }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  int FWaiting = 0;
  bool FOpen = false;
};

}  // namespace kw::test
