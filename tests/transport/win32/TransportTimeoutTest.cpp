// The one case that waits a real time-out: a request of the catalog's kind, queued by the
// main process and never answered. Its own program, so that it runs beside the others.
#include <gtest/gtest.h>

#include "CoreScenarios.h"
#include "WinTransportFixture.h"
#include "support/win32/ReferenceMainProcess.h"
#include "transport/win32/WinDispatcher.h"

namespace kw::transport {
namespace {

class TransportTimeout : public test::TWinTransportTest {};

TEST_F(TransportTimeout, ARequestTheMainProcessQueuesAndNeverAnswersFailsAfter13Seconds) {
  kw::test::TReferenceMainProcess core(test::StandardScenario("TWinTestRequest"));
  test::TWinTestRequest request;
  ASSERT_EQ(request.SendTimeout(), 13000u);
  request.Url->SetValue(u"never");
  EXPECT_FALSE(TtsGlobalProcessWindowDispatcher::CreateFromPID(core.Pid()).Dispatch(&request));
  EXPECT_EQ(request.Answer->Value(), 0u);
  EXPECT_TRUE(core.WaitFor("received"));
  // The agent goes on working.
  test::TWinTestRequest next;
  next.Url->SetValue(u"later");
  EXPECT_TRUE(TtsGlobalProcessWindowDispatcher::CreateFromPID(core.Pid()).Dispatch(&next));
  EXPECT_EQ(next.Answer->Value(), 42u);
}

}  // namespace
}  // namespace kw::transport
