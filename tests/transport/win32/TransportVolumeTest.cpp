// Many messages between this process and the reference main process leave nothing behind.
#include <gtest/gtest.h>

#include "CoreScenarios.h"
#include "ProcessHandles.h"
#include "WinTransportFixture.h"
#include "support/win32/MessagePump.h"
#include "support/win32/ReferenceMainProcess.h"
#include "transport/win32/WinDispatcher.h"

namespace kw::transport {
namespace {

using kw::test::TReferenceMainProcess;
using nlohmann::json;

// What either side holds of the transport.
struct TFootprint {
  int64_t Sections;
  int64_t Clones;
  int64_t Handles;
};

// Wine itself opens and closes a handle or two in a process as its threads come and go; a
// leak of the transport's would be one or more for every message.
constexpr int64_t HandleSlack = 4;

bool NoGrowth(const TFootprint& ABefore, const TFootprint& AAfter) {
  return AAfter.Sections == ABefore.Sections && AAfter.Clones == ABefore.Clones &&
         AAfter.Handles <= ABefore.Handles + HandleSlack;
}

std::ostream& operator<<(std::ostream& AStream, const TFootprint& AFootprint) {
  return AStream << AFootprint.Sections << " sections, " << AFootprint.Clones << " clones, "
                 << AFootprint.Handles << " handles";
}

TFootprint OwnFootprint() {
  return {ThMappedObject::LiveObjects(), MappingCloneManager().Count(), kwcore::OpenHandleCount()};
}

TFootprint CoreFootprint(TReferenceMainProcess& ACore) {
  const json stats = ACore.Stats();
  return {stats.value("sections", -1), stats.value("clones", -1), stats.value("handles", -1)};
}

class TransportVolume : public test::TWinTransportTest {
 protected:
  // Half sends, half posts, each way, both ways at once: the main process's messages reach
  // this thread while it waits in its own sends.
  void Exchange(TReferenceMainProcess& ACore, int ACount) {
    const json url = json::array({test::Entry("TtsStringProperty", "Url", "volume")});
    for (const char* className : {"TWinTestRequest", "TWinTestNotice"}) {
      ASSERT_TRUE(ACore.Process().WriteInput(
          json({{"command", "send"}, {"class", className}, {"repeat", ACount / 2}, {"properties", url}})
              .dump() +
          "\n"));
    }
    TtsGlobalProcessWindowDispatcher dispatcher =
        TtsGlobalProcessWindowDispatcher::CreateFromPID(ACore.Pid());
    int succeeded = 0;
    for (int i = 0; i < ACount / 2; ++i) {
      test::TWinTestRequest request;
      request.Url->SetValue(u"volume");
      test::TWinTestNotice notice;
      notice.Url->SetValue(u"volume");
      if (dispatcher.Dispatch(&request) && request.Answer->Value() == 42) ++succeeded;
      if (dispatcher.Dispatch(&notice)) ++succeeded;
      // As an agent's message loop would between its messages: the peer's reports that it
      // opened the posted sections arrive as posted messages too.
      kw::test::PumpMessagesUntil([] { return true; }, 0);
    }
    EXPECT_EQ(succeeded, ACount / 2 * 2);
    for (const char* className : {"TWinTestRequest", "TWinTestNotice"}) {
      const std::optional<json> sent = ACore.WaitFor([&](const json& ALine) {
        return ALine.value("event", "") == "sent" && ALine.value("class", "") == className;
      });
      ASSERT_TRUE(sent) << className;
      EXPECT_EQ(sent->value("succeeded", 0), ACount / 2) << className;
    }
    // The last clones come back once the peers have read the last messages.
    EXPECT_TRUE(kw::test::PumpMessagesUntil([&] {
      return MappingCloneManager().Count() == 0 && CoreFootprint(ACore).Clones == 0 &&
             Responder.Received.size() == static_cast<size_t>(FReceivedBefore + ACount);
    }));
    FReceivedBefore = static_cast<int>(Responder.Received.size());
  }

  test::TResponder Responder{Listener()};

 private:
  int FReceivedBefore = 0;
};

TEST_F(TransportVolume, TenThousandMessagesEachWayLeaveNoSectionCloneOrHandleBehind) {
  TReferenceMainProcess core(test::StandardScenario());
  // Whatever either side makes once, on its first exchanges, is made now.
  Exchange(core, 20);
  const TFootprint ownBefore = OwnFootprint();
  const TFootprint coreBefore = CoreFootprint(core);

  Exchange(core, 10000);
  const TFootprint ownAfter = OwnFootprint();
  const TFootprint coreAfter = CoreFootprint(core);
  EXPECT_TRUE(NoGrowth(ownBefore, ownAfter)) << ownBefore << " before, " << ownAfter << " after";
  EXPECT_TRUE(NoGrowth(coreBefore, coreAfter)) << coreBefore << " before, " << coreAfter << " after";
}

}  // namespace
}  // namespace kw::transport
