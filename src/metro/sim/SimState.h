#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "metro/Automation.h"
#include "metro/sim/SimDesktop.h"

// The scripted desktop's inside, shared by the desktop, its sessions and every handle they
// hand out (which may outlive the desktop: their calls then fail).
namespace kw::metro {

struct TSimNode {
  uint64_t Serial = 0;
  uint64_t Parent = 0;
  std::vector<uint64_t> Children;
  TSimElementSpec Spec;  // its Children stay empty: the tree is in Parent and Children
  std::vector<int32_t> RuntimeId;
  int32_t ProcessId = 0;
};

// Delivers one session's events on threads of its own, in the order they were raised when
// it has one. A delivery holds its handler while it runs, as the platform's threads hold a
// registration: when the last reference to the session goes with it, the session's end
// joins the very thread it runs on, which ends the process as it would on the platform.
class TSimEventQueue {
 public:
  TSimEventQueue(int AThreads, bool APaused);
  ~TSimEventQueue();

  void Push(std::function<void()> ADelivery);
  void Pause();
  void Resume();
  void WaitIdle();
  // Delivers nothing more and joins the threads.
  void Stop();
  // As Stop, but waits at most ATimeoutMs for a delivery under way; false (the threads left
  // running, to be joined when the queue goes) when one still runs then.
  bool Stop(uint32_t ATimeoutMs);

 private:
  void Run();

  std::mutex FLock;
  std::condition_variable FWork;
  std::condition_variable FIdle;
  std::deque<std::function<void()>> FQueue;
  int FRunning = 0;
  bool FPaused = false;
  bool FStopped = false;
  std::vector<std::thread> FThreads;
};

class TSimState : public std::enable_shared_from_this<TSimState> {
 public:
  explicit TSimState(int ADeliveryThreads) : DeliveryThreads(ADeliveryThreads) {}

  struct TSubscription {
    uint64_t Id = 0;
    uint64_t Session = 0;
    std::shared_ptr<TCallCounter> Counter;
    std::weak_ptr<TSimEventQueue> Events;
    bool Focus = false;
    TEventId Event{};
    uint64_t Node = 0;
    TTreeScope Scope{};
    TCacheRequest Request;
    std::shared_ptr<IAutomationEventHandler> Handler;
    std::shared_ptr<IFocusChangedEventHandler> FocusHandler;
  };

  // Everything below is under Lock.
  std::mutex Lock;
  std::unordered_map<uint64_t, TSimNode> Nodes;
  std::unordered_map<std::string, uint64_t> Keys;
  uint64_t Root = 0;
  uint64_t NextSerial = 1;
  std::map<uint32_t, TSimProcess> Processes;
  std::map<uint32_t, uint64_t> Handles;
  std::vector<TSimFault> Faults;
  std::vector<TSubscription> Subscriptions;
  uint64_t NextId = 1;
  bool Closed = false;
  int Hanging = 0;
  uint64_t HangRelease = 0;
  std::condition_variable HangSignal;
  // Each session's event threads, which the session owns.
  const int DeliveryThreads;
  bool EventsPaused = false;
  std::map<uint64_t, std::weak_ptr<TSimEventQueue>> SessionEvents;

  // What the application did for the sessions' calls (see TSimDesktop::ApplicationCalls).
  std::atomic<uint64_t> ApplicationCalls{0};

  // The event threads of every session still alive.
  std::vector<std::shared_ptr<TSimEventQueue>> LiveSessionEvents();

  const TSimNode* Find(uint64_t ASerial) const;
  TSimNode* Find(uint64_t ASerial);
  uint64_t FindKey(std::string_view AKey) const;
  // Adds ASpec's subtree under AParent (0: as the root) at AIndex among its children (-1: last).
  uint64_t Insert(uint64_t AParent, const TSimElementSpec& ASpec, int AIndex = -1);
  // Removes the node and its subtree; the index it had among its parent's children.
  int Remove(uint64_t ASerial);
  bool IsInScope(uint64_t ANode, uint64_t AOrigin, TTreeScope AScope) const;
  // The elements of AScope around AOrigin in document order.
  std::vector<uint64_t> Collect(uint64_t AOrigin, TTreeScope AScope) const;
  static std::optional<TPropertyValue> Property(const TSimNode& ANode, TPropertyId AId);
  // Property, as the application hands it out: counted.
  std::optional<TPropertyValue> Produce(const TSimNode& ANode, TPropertyId AId) {
    ApplicationCalls.fetch_add(1, std::memory_order_relaxed);
    return Property(ANode, AId);
  }
  void CountApplicationCall() { ApplicationCalls.fetch_add(1, std::memory_order_relaxed); }

  // Whether the call must fail, after hanging when a fault says so. AGuard holds Lock, which a
  // hanging call gives up while it waits.
  bool Fails(std::unique_lock<std::mutex>& AGuard, TAutomationCall ACall, uint64_t ANode);

  // A handle of ASession for the node, cached with ARequest (none: caches nothing), with its
  // ancestors when ARequest asks for them. AAncestors, when given, holds the ancestors made
  // so far by the same call, which its elements share.
  using TAncestors = std::unordered_map<uint64_t, TElement>;
  TElement MakeElement(const std::shared_ptr<TCallCounter>& ACounter, uint64_t ANode,
                       const TCacheRequest* ARequest, TAncestors* AAncestors = nullptr);

  // Queues the automation event for every subscription it concerns; its sender is made now.
  void Raise(TEventId AEvent, uint64_t ANode);
  void RaiseFocus(uint64_t ANode);
};

}  // namespace kw::metro
