#include "metro/MetroEventQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "metro/MetroTestSupport.h"
#include "support/CapturingTraceListener.h"

namespace kw::metro {
namespace {

constexpr int Threads = 4;
constexpr int PerThread = 50;

std::string Key(int AThread, int AIndex) {
  return "t" + std::to_string(AThread) + "-" + std::to_string(AIndex);
}

TEST(MetroEventQueue, EventsFromSeveralThreadsAreTakenInTheOrderTheyArrived) {
  TSimDesktop desktop;
  for (int t = 0; t < Threads; ++t) {
    for (int i = 0; i < PerThread; ++i) {
      TSimElementSpec box;
      box.Key = Key(t, i);
      box.ControlType = TControlTypeId::Edit;
      desktop.AddElement({}, box);
    }
  }
  auto session = desktop.CreateAutomation();
  std::vector<std::vector<TElement>> elements(Threads);
  for (int t = 0; t < Threads; ++t) {
    for (int i = 0; i < PerThread; ++i) elements[t].push_back(desktop.Element(*session, Key(t, i)));
  }

  auto queue = std::make_shared<TMetroEventQueue>();
  std::atomic<int> producing{Threads};
  std::vector<std::thread> callbacks;
  for (int t = 0; t < Threads; ++t) {
    callbacks.emplace_back([&, t] {
      for (const TElement& element : elements[t]) queue->HandleFocusChangedEvent(element);
      --producing;
    });
  }
  // The agent thread takes while the callbacks still queue.
  std::vector<std::string> taken;
  while (producing > 0 || taken.size() < static_cast<size_t>(Threads * PerThread)) {
    if (auto event = queue->Take()) {
      EXPECT_EQ(event->Kind, TMetroEvent::TKind::FocusChanged);
      taken.push_back(desktop.KeyOf(event->Sender));
    } else {
      queue->Wait(10);
    }
  }
  for (auto& thread : callbacks) thread.join();

  ASSERT_EQ(taken.size(), static_cast<size_t>(Threads * PerThread));
  std::vector<int> next(Threads, 0);
  for (const std::string& key : taken) {
    const int t = key[1] - '0';
    EXPECT_EQ(key, Key(t, next[t])) << "each thread's events in its order";
    ++next[t];
  }
}

TEST(MetroEventQueue, NothingIsQueuedOnceStoppedAndTheWaitEnds) {
  TSimDesktop desktop;
  auto session = desktop.CreateAutomation();
  auto queue = std::make_shared<TMetroEventQueue>();
  queue->HandleFocusChangedEvent(session->GetRootElement());
  queue->Stop();
  EXPECT_TRUE(queue->Stopping());
  queue->HandleFocusChangedEvent(session->GetRootElement());
  // Returns at once: a wait that did not see the stop would hold the test for a minute.
  queue->Wait(60000);
  EXPECT_TRUE(queue->Take()) << "what came before the stop";
  EXPECT_FALSE(queue->Take());
  EXPECT_TRUE(queue->Drain(0)) << "no callback is inside";
}

TEST(MetroEventQueue, AskingForAPassWakesTheAgentOnce) {
  TMetroEventQueue queue;
  EXPECT_FALSE(queue.TakePassRequest());
  queue.RequestPass();
  queue.RequestPass();
  queue.Wait(60000);
  EXPECT_TRUE(queue.TakePassRequest());
  EXPECT_FALSE(queue.TakePassRequest());
}

TEST(MetroEventQueue, AFullQueueDropsWhatComesAndSaysSoOncePerOverflow) {
  TSimDesktop desktop;
  auto session = desktop.CreateAutomation();
  const TElement root = session->GetRootElement();
  TMetroEventQueue queue;
  kw::test::TCapturingTraceListener capture(u"Full");
  for (size_t i = 0; i < TMetroEventQueue::Capacity + 5; ++i) queue.HandleFocusChangedEvent(root);
  ASSERT_TRUE(queue.Take());
  queue.HandleFocusChangedEvent(root);  // room again
  queue.HandleFocusChangedEvent(root);  // full again: a new overflow
  size_t count = 1;
  while (queue.Take()) ++count;
  EXPECT_EQ(count, TMetroEventQueue::Capacity + 1);
  EXPECT_EQ(test::TraceLines(capture),
            (std::vector<std::u16string>{u"Metro event queue is full: events are dropped",
                                         u"Metro event queue is full: events are dropped"}));
}

}  // namespace
}  // namespace kw::metro
