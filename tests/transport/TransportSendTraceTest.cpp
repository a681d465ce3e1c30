#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CapturingTraceListener.h"
#include "transport/MemoryTransport.h"
#include "transport/TransportSystem.h"
#include "util/Exceptions.h"

namespace kw::transport {
namespace {

using test::TMemoryDispatcher;
using test::TMemoryListener;
using Lines = std::vector<std::u16string>;

// The send path's lines, as the capturing listener saw them, with their arguments filled in
// the way the log does.
Lines SendLines(kw::test::TCapturingTraceListener& AListener) {
  Lines lines;
  for (const auto& trace : AListener.Traces()) {
    EXPECT_EQ(trace.EventType, 1) << "etInfo";
    EXPECT_EQ(trace.EventID, 10010);
    EXPECT_EQ(trace.SourceName, u"KEYWARD_LOG");
    std::u16string line = trace.Message;
    for (const auto& arg : trace.Args) line += u" | " + arg;
    lines.push_back(line);
  }
  return lines;
}

TEST(TransportSendTrace, SendBracketsItsStepsOnEveryPath) {
  test::RegisterTestMessages();
  const std::u16string open = u"TtsCustomDispatcher.Send >>";
  const std::u16string className = u"AMessage.ClassName: %1 | 0=TkwStringProperty:TTestRequest";
  const std::u16string close = u"TtsCustomDispatcher.Send <<";
  struct Case {
    const char* name;
    bool TMemoryDispatcher::*knob;
    Lines lines;
  };
  const Case cases[] = {
      {"sent and answered", nullptr,
       {open, className, u"----------- SendData", u"----------- ProcessSendResult", close}},
      {"no context: no lines", &TMemoryDispatcher::NoContext, {}},
      {"SendData fails", &TMemoryDispatcher::SendDataFails, {open, className, close}},
      {"ProcessSendResult fails", &TMemoryDispatcher::ProcessSendResultFails,
       {open, className, u"----------- SendData", close}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kw::test::TCapturingTraceListener capture(u"SendTrace");
    TMemoryListener listener;
    TMemoryDispatcher dispatcher(listener);
    if (c.knob) dispatcher.*c.knob = true;
    test::TTestRequest request;
    dispatcher.Dispatch(&request);
    EXPECT_EQ(SendLines(capture), c.lines);
  }
}

struct TFailingReceiver {
  void ehRequest(TtsCustomMessage&) { throw Exception(u"handler failed"); }
};

TEST(TransportSendTrace, AnErrorStillClosesTheBracketAndPostTracesNothing) {
  test::RegisterTestMessages();
  kw::test::TCapturingTraceListener capture(u"SendTrace");
  TMemoryListener listener;
  TFailingReceiver receiver;
  listener.Subscribe<test::TTestRequest>(TtsMsgReceivedEvent::Bind<&TFailingReceiver::ehRequest>(&receiver));
  TMemoryDispatcher dispatcher(listener);
  test::TTestRequest request;
  EXPECT_THROW(dispatcher.Dispatch(&request), Exception);
  const Lines lines = SendLines(capture);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), u"TtsCustomDispatcher.Send <<");

  kw::test::TCapturingTraceListener quiet(u"PostTrace");
  test::TTestNotice notice;
  EXPECT_TRUE(dispatcher.Dispatch(&notice));
  EXPECT_TRUE(quiet.Traces().empty());
}

}  // namespace
}  // namespace kw::transport
