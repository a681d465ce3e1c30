#include <gtest/gtest.h>

#include "MappedSectionHelperProtocol.h"
#include "TransportSystemIDScope.h"
#include "support/win32/TestProcess.h"
#include "support/win32/UniqueNames.h"
#include "transport/win32/TransportSections.h"
#include "util/TextFormat.h"
#include "util/win32/UniqueHandle.h"

namespace kw::transport {
namespace {

// A named event the test signals or waits for, shared with the helper by name.
struct TNamedEvent {
  std::u16string Name = kw::test::UniqueObjectName(u"kwSectionTest");
  unique_event Event = unique_event::Create(TEventReset::Manual, Name);
};

std::u16string Helper() { return kw::test::TestProgramPath(u"mapped_section_helper.exe"); }

TEST(CrossProcessSection, APeerOpensTheSectionByNumberAndSeesTheSameBytes) {
  const uint32_t id = ThMappedObject::GenerateMappingNameID();
  const uint32_t payload = 300;
  TNamedEvent ready, done;
  kw::test::TTestProcess helper(Helper(),
                                Format(u"dispatcher %u %u %s %s", {id, payload, ready.Name, done.Name}));
  ASSERT_TRUE(ready.Event.Wait(kw::test::kTestDeadlineMs));

  TtsDispatcherMappedObject section(TtsDispatcherMappedObject::HeaderSize + payload, id);
  const TtsWinDispatcherMessageHeader header = section.MessageHeaderPtr();
  EXPECT_EQ(header.Signature(), TtsWinDispatcherMessageHeader::SignatureValue);
  EXPECT_EQ(header.Version(), 1);
  EXPECT_EQ(header.TransportSystemID(), test::kSampleTransportSystemID);
  EXPECT_FALSE(header.IsSameProcessDispatch());
  EXPECT_EQ(header.PostMappingHandle(), HandleFromUInt32(test::kSamplePostHandle));
  EXPECT_EQ(header.PostMappingDestroyWnd(), WindowFromUInt32(test::kSamplePostWnd));
  EXPECT_TRUE(header.WaitForResultPreparedEvent());
  EXPECT_EQ(header.ResultMappingNameID(), test::kSampleResultNameID);
  EXPECT_EQ(header.ResultMappingHandle(), HandleFromUInt32(test::kSampleResultHandle));
  EXPECT_EQ(header.ResultMappingDestroyWnd(), WindowFromUInt32(test::kSampleResultWnd));
  ASSERT_EQ(section.MemoryStreamSize(), payload);
  for (uint32_t i = 0; i < payload; ++i)
    ASSERT_EQ(section.MemoryStreamPtr()[i], test::SamplePayloadByte(i)) << i;

  // Another class under the same number is another section, even across processes.
  const TtsResultMappedObject result(TtsDispatcherMappedObject::HeaderSize + payload, id);
  EXPECT_EQ(result.MessageHeaderPtr().Signature(), 0);

  // The receiver's acceptance reaches the sender.
  section.MessageHeaderPtr().SetSendMessageDispatched(true);
  done.Event.SetEvent();
  EXPECT_EQ(helper.WaitForExit(), 0u);
}

// Starts a helper that publishes a window of its own under ATransportSystemID.
class TPublishingHelper {
 public:
  explicit TPublishingHelper(uint32_t ATransportSystemID)
      : FProcess(Helper(), Format(u"publish %u %s %s", {ATransportSystemID, FReady.Name, FDone.Name})) {}
  ~TPublishingHelper() { FDone.Event.SetEvent(); }

  bool WaitUntilPublished() { return FReady.Event.Wait(kw::test::kTestDeadlineMs); }
  uint32_t Pid() const { return FProcess.Pid(); }
  std::optional<uint32_t> Finish() {
    FDone.Event.SetEvent();
    return FProcess.WaitForExit();
  }

 private:
  TNamedEvent FReady, FDone;
  kw::test::TTestProcess FProcess;
};

TEST(CrossProcessSection, APublishedWindowIsFoundThroughTheProcessIdentifier) {
  const auto scope = test::TransportSystemIDScope(test::kSampleTransportSystemID);
  TPublishingHelper helper(test::kSampleTransportSystemID);
  ASSERT_TRUE(helper.WaitUntilPublished());

  const HWND window = TtsGlobalProcessWindowMappedObject(helper.Pid()).Info().ListenerWnd();
  ASSERT_TRUE(::IsWindow(window));
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  EXPECT_EQ(owner, helper.Pid());
  EXPECT_EQ(helper.Finish(), 0u);
}

TEST(CrossProcessSection, ProcessesOfAnotherTransportSystemDoNotMeet) {
  const std::pair<uint32_t, uint32_t> cases[] = {
      {0, test::kSampleTransportSystemID},
      {test::kSampleTransportSystemID, 0},
      {test::kSampleTransportSystemID, test::kSampleTransportSystemID + 1},
  };
  for (const auto& [own, peer] : cases) {
    SCOPED_TRACE(testing::Message() << own << " / " << peer);
    const auto scope = test::TransportSystemIDScope(own);
    TPublishingHelper helper(peer);
    ASSERT_TRUE(helper.WaitUntilPublished());
    EXPECT_EQ(TtsGlobalProcessWindowMappedObject(helper.Pid()).Info().ListenerWnd(), nullptr);
    EXPECT_EQ(helper.Finish(), 0u);
  }
}

TEST(CrossProcessSection, AProcessThatNeverPublishedHasNoWindow) {
  const auto scope = test::TransportSystemIDScope(test::kSampleTransportSystemID);
  TNamedEvent done;
  kw::test::TTestProcess helper(Helper(), u"idle " + done.Name);
  EXPECT_EQ(TtsGlobalProcessWindowMappedObject(helper.Pid()).Info().ListenerWnd(), nullptr);
  done.Event.SetEvent();
  EXPECT_EQ(helper.WaitForExit(), 0u);
}

}  // namespace
}  // namespace kw::transport
