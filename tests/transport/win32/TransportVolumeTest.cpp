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
  friend bool operator==(const TFootprint&, const TFootprint&) = default;
};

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
  // Half sends, half posts, each way.
  void Exchange(TReferenceMainProcess& ACore, int ACount) {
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
      const std::vector<json> lines =
          ACore.Command({{"command", "send"},
                         {"class", className},
                         {"repeat", ACount / 2},
                         {"properties", json::array({test::Entry("TtsStringProperty", "Url", "volume")})}});
      ASSERT_GE(lines.size(), 2u) << className;
      EXPECT_EQ(lines[lines.size() - 2].value("succeeded", 0), ACount / 2) << className;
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
  EXPECT_EQ(OwnFootprint(), ownBefore);
  EXPECT_EQ(CoreFootprint(core), coreBefore);
}

}  // namespace
}  // namespace kw::transport
