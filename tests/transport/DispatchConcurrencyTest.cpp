// Threads that dispatch through one dispatcher at once, whose destination is found anew for
// every dispatch and changes meanwhile, as the agent's threads report through its one
// dispatcher to the main process while the main process restarts: every dispatch reaches
// one destination whole, and the send path's trace lines are all there. Built under
// ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "support/CapturingTraceListener.h"
#include "transport/MemoryTransport.h"
#include "transport/TransportListener.h"
#include "util/BinaryStream.h"

namespace kw::transport {
namespace {

using test::TMemoryExchange;
using test::TMemoryListener;
using test::TTestNotice;
using test::TTestRequest;

// A destination that answers every request with its own number and counts what it gets.
class TDestination {
 public:
  explicit TDestination(uint32_t ANumber) : FNumber(ANumber) {
    Listener.Subscribe<TTestRequest>(TtsMsgReceivedEvent::Bind<&TDestination::ehRequest>(this));
    Listener.Subscribe<TTestNotice>(TtsMsgReceivedEvent::Bind<&TDestination::ehNotice>(this));
  }

  TMemoryListener Listener;
  // Written by handlers, which run under the listener's lock.
  int Requests = 0;
  int Notices = 0;

 private:
  void ehRequest(TtsCustomMessage& AMessage) {
    static_cast<TTestRequest&>(AMessage).Answer->SetValue(FNumber);
    ++Requests;
  }
  void ehNotice(TtsCustomMessage&) { ++Notices; }

  uint32_t FNumber;
};

class TContext final : public TtsCustomDispatchMessageContext {
 public:
  explicit TContext(TDestination* ADestination) : Destination(ADestination) {}
  TDestination* Destination;
  ThSecuredMemoryStream Payload;
  std::shared_ptr<TMemoryExchange> Exchange = std::make_shared<TMemoryExchange>();
};

// Reads where to go into each dispatch's own context; keeps no state of its own.
class TRecordDispatcher final : public TtsCustomDispatcher {
 public:
  explicit TRecordDispatcher(const std::atomic<TDestination*>& ARecord) : FRecord(ARecord) {}

 protected:
  std::unique_ptr<TtsCustomDispatchMessageContext> CreateDispatchContext(
      TtsCustomMessage& AMessage) override {
    auto context = std::make_unique<TContext>(FRecord.load());
    ThStream(context->Payload).WriteWideStringInUTF8(AMessage.GetClassName());
    AMessage.SaveToStream(&context->Payload);
    return context;
  }
  bool SendData(TtsCustomMessage&, TtsCustomDispatchMessageContext& AContext) override {
    return Deliver(static_cast<TContext&>(AContext));
  }
  bool ProcessSendResult(TtsCustomMessage& AMessage, TtsCustomDispatchMessageContext& AContext) override {
    auto& context = static_cast<TContext&>(AContext);
    if (context.Exchange->Results > 0) {
      context.Exchange->Result.SetPosition(0);
      AMessage.LoadFromStream(&context.Exchange->Result);
    }
    return true;
  }
  bool PostData(TtsCustomDispatchMessageContext& AContext) override {
    return Deliver(static_cast<TContext&>(AContext));
  }

 private:
  static bool Deliver(TContext& AContext) {
    AContext.Payload.SetPosition(0);
    AContext.Destination->Listener.Receive(AContext.Payload, AContext.Exchange);
    return true;
  }

  const std::atomic<TDestination*>& FRecord;
};

TEST(DispatchConcurrency, EveryDispatchReachesOneDestinationWhole) {
  test::RegisterTestMessages();
  kw::test::TCapturingTraceListener traces(u"DispatchConcurrency");
  TDestination first(1), second(2);
  std::atomic<TDestination*> record{&first};
  TRecordDispatcher dispatcher(record);
  constexpr int ThreadCount = 4;
  constexpr int DispatchesPerThread = 300;
  std::atomic<int> wrong{0};
  std::atomic<int> running{ThreadCount};
  std::vector<std::thread> threads;
  for (int t = 0; t < ThreadCount; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < DispatchesPerThread; ++i) {
        if ((i + t) % 3 == 0) {
          TTestNotice notice;
          notice.Text->SetValue(u"notice");
          if (!dispatcher.Dispatch(&notice)) ++wrong;
        } else {
          TTestRequest request;
          request.Url->SetValue(u"request");
          if (!dispatcher.Dispatch(&request) ||
              (request.Answer->Value() != 1 && request.Answer->Value() != 2))
            ++wrong;
        }
      }
      --running;
    });
  }
  // The main process restarts, and restarts again, while the threads report.
  for (int flips = 0; running > 0 || flips < 2; ++flips) {
    record = flips % 2 == 0 ? &second : &first;
    std::this_thread::yield();
  }
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(wrong.load(), 0);
  int notices = 0;
  for (int t = 0; t < ThreadCount; ++t) {
    for (int i = 0; i < DispatchesPerThread; ++i) notices += (i + t) % 3 == 0 ? 1 : 0;
  }
  const int requests = ThreadCount * DispatchesPerThread - notices;
  EXPECT_EQ(first.Requests + second.Requests, requests);
  EXPECT_EQ(first.Notices + second.Notices, notices);
  int sendLines = 0;
  for (const auto& trace : traces.Traces()) sendLines += trace.Message == u"AMessage.ClassName: %1" ? 1 : 0;
  EXPECT_EQ(sendLines, requests);
}

}  // namespace
}  // namespace kw::transport
