#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/TestClock.h"
#include "transport/MemoryTransport.h"

namespace kw::transport::test {

// A listener on a clock of the test's own, and a way to hand it messages.
class TListenerTest : public testing::Test {
 protected:
  // Delivers a new message; returns it (still owned by the listener when queued) and its
  // exchange.
  template <class TMessage = TTestRequest>
  TMessage* Deliver(std::shared_ptr<TMemoryExchange>* AExchange = nullptr) {
    auto message = std::make_unique<TMessage>();
    TMessage* result = message.get();
    auto exchange = std::make_shared<TMemoryExchange>();
    if (AExchange) *AExchange = exchange;
    Listener.Deliver(std::move(message), exchange);
    return result;
  }

  kw::test::TTestClock Clock{5000};
  TMemoryListener Listener;
};

}  // namespace kw::transport::test
