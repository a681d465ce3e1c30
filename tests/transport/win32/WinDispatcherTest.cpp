#include "transport/win32/WinDispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "WinTransportFixture.h"
#include "support/TestClock.h"
#include "support/win32/MessagePump.h"
#include "transport/BlockBytes.h"
#include "transport/win32/SectionPayload.h"
#include "transport/win32/WindowMessages.h"
#include "util/TextFormat.h"
#include "util/win32/UniqueHandle.h"

namespace kw::transport {
namespace {

using test::TWinNonBlockingRequest;
using test::TWinSecretRequest;
using test::TWinTestNotice;
using test::TWinTestRequest;

// The dispatcher's steps, one by one.
class TStepDispatcher final : public TtsWinDispatcher {
 public:
  using TtsWinDispatcher::CreateDispatchContext;
  using TtsWinDispatcher::TtsWinDispatcher;
};

bool AllZero(const uint8_t* ABytes, uint32_t ASize) {
  return std::all_of(ABytes, ABytes + ASize, [](uint8_t b) { return b == 0; });
}

std::vector<uint8_t> Bytes(const uint8_t* AAt, size_t ASize) {
  return std::vector<uint8_t>(AAt, AAt + ASize);
}

HWND NewStaticWindow() {
  return ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, ::GetModuleHandleW(nullptr),
                           nullptr);
}

class WinDispatcher : public test::TWinTransportTest {
 protected:
  HWND Destination() { return Listener().Window(); }
  // Runs ACall on another thread while this one answers, as the window's thread must.
  template <class TCall>
  bool OnAnotherThread(TCall ACall) {
    bool done = false, result = false;
    std::thread sender([&] {
      result = ACall();
      done = true;
    });
    const bool finished = kw::test::PumpMessagesUntil([&] { return done; });
    sender.join();
    EXPECT_TRUE(finished);
    return result;
  }
};

TEST_F(WinDispatcher, TheSectionHoldsTheHeaderThenTheClassNameAndTheModifiedProperties) {
  ThMappedObject::SetNextMappingNameIDs({0x00A1B2C3, 0x80000001});
  TWinTestRequest message;
  message.Url->SetValue(u"abc");
  TStepDispatcher dispatcher(Destination());
  const auto context = dispatcher.CreateDispatchContext(message);
  const TtsDispatcherMappedObject& section =
      *static_cast<TtsWinDispatchMessageContext&>(*context).DispatcherMapping();

  using namespace test;
  const std::vector<uint8_t> payload =
      Cat({Str("TWinTestRequest"), Le32(1), Entry("TtsStringProperty", "Url", Str("abc"))});
  const std::vector<uint8_t> header = Cat({
      {0xA1, 0x0E, 0x64, 0xDA, 0x2C, 0xB7, 0x00, 0x00},  // signature
      {0x01, 0x00},                                      // version
      Le32(KeywardTransportSystemID),
      {0x01},  // the destination is this process's window
      {0x00},  // not dispatched yet
      Le32(0),
      Le32(0),
      {0x00},  // a blocking send waits on no event
      Le32(0x80000001),
      Le32(0),
      Le32(0),
      Le32(0),
  });
  EXPECT_EQ(section.MappingNameID(), 0x00A1B2C3u);
  ASSERT_EQ(section.MemorySize(), header.size() + payload.size()) << "exactly header and payload";
  EXPECT_EQ(Bytes(section.Bytes(), header.size()), header);
  EXPECT_EQ(Bytes(section.MemoryStreamPtr(), section.MemoryStreamSize()), payload);
}

TEST_F(WinDispatcher, HeaderFlagsFollowTheDestinationAndTheMessageClass) {
  const unique_hwnd elsewhere(NewStaticWindow());
  TWinTestRequest blocking;
  TWinNonBlockingRequest nonBlocking;
  TWinTestNotice notice;
  struct Case {
    const char* name;
    TtsCustomMessage* message;
    HWND destination;
    bool sameProcess;
    bool waitForEvent;
  };
  const Case cases[] = {
      {"blocking send here", &blocking, Destination(), true, false},
      {"non-blocking send here", &nonBlocking, Destination(), true, true},
      {"post here", &notice, Destination(), true, false},
      {"no destination", &nonBlocking, nullptr, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStepDispatcher dispatcher(c.destination);
    const auto context = dispatcher.CreateDispatchContext(*c.message);
    const TtsWinDispatcherMessageHeader header =
        static_cast<TtsWinDispatchMessageContext&>(*context).DispatcherMapping()->MessageHeaderPtr();
    EXPECT_EQ(header.IsSameProcessDispatch(), c.sameProcess);
    EXPECT_EQ(header.WaitForResultPreparedEvent(), c.waitForEvent);
    EXPECT_GE(header.ResultMappingNameID(), 19094u);
  }
}

TEST_F(WinDispatcher, ASendMergesTheReceiversChangesAndLeavesNoCloneBehind) {
  test::TResponder responder(Listener());
  const uint64_t sectionsBefore = ThMappedObject::SectionsCreated();
  TWinTestRequest message;
  message.Url->SetValue(u"https://a.example");
  TtsWinDispatcher dispatcher(Destination());
  ASSERT_TRUE(dispatcher.Dispatch(&message));
  EXPECT_EQ(message.Answer->Value(), 1017u);
  EXPECT_EQ(message.Url->Value(), u"answered:https://a.example");
  EXPECT_EQ(ThMappedObject::SectionsCreated(), sectionsBefore + 2)
      << "the message's section and the result's";
  EXPECT_EQ(MappingCloneManager().Count(), 0);
}

TEST_F(WinDispatcher, AHandlerThatChangesNothingProducesNoResultSection) {
  test::TResponder responder(Listener());
  responder.Silent = true;
  const uint64_t sectionsBefore = ThMappedObject::SectionsCreated();
  TWinTestRequest message;
  message.Url->SetValue(u"kept");
  message.Answer->SetValue(5);
  ASSERT_TRUE(TtsWinDispatcher(Destination()).Dispatch(&message));
  EXPECT_EQ(responder.Received, std::vector<std::u16string>{u"kept"});
  EXPECT_EQ(message.Answer->Value(), 5u);
  EXPECT_EQ(ThMappedObject::SectionsCreated(), sectionsBefore + 1);
}

TEST_F(WinDispatcher, ASendFromAnotherThreadIsHandledOnTheWindowsThread) {
  test::TResponder responder(Listener());
  TWinTestRequest message;
  message.Url->SetValue(u"x");
  EXPECT_TRUE(OnAnotherThread([&] { return TtsWinDispatcher(Destination()).Dispatch(&message); }));
  EXPECT_EQ(message.Answer->Value(), 1001u);
  EXPECT_EQ(MappingCloneManager().Count(), 0);
}

TEST_F(WinDispatcher, AQueuedSendInThisProcessReturnsAtOnceAndItsAnswerLeavesNothingBehind) {
  Listener().SetQueueEnabled(true);
  TWinTestRequest message;
  message.Url->SetValue(u"queued");
  EXPECT_TRUE(OnAnotherThread([&] { return TtsWinDispatcher(Destination()).Dispatch(&message); }));
  EXPECT_EQ(message.Answer->Value(), 0u) << "no result";

  TWinTestRequest* queued = nullptr;
  ASSERT_TRUE(Listener().GetQueuedMessage(queued));
  EXPECT_EQ(queued->Url->Value(), u"queued");
  queued->Answer->SetValue(99);
  const uint64_t sectionsBefore = ThMappedObject::SectionsCreated();
  const int32_t objectsBefore = ThMappedObject::LiveObjects();
  Listener().ReturnQueuedMessageResult(queued);
  // Nobody waits for that answer: no result section, no clone.
  EXPECT_EQ(ThMappedObject::SectionsCreated(), sectionsBefore);
  EXPECT_EQ(ThMappedObject::LiveObjects(), objectsBefore - 1) << "the item's view of the message went";
  EXPECT_EQ(MappingCloneManager().Count(), 0);
}

TEST_F(WinDispatcher, APostArrivesAndItsCloneIsHandedBack) {
  test::TResponder responder(Listener());
  TWinTestNotice notice;
  notice.Url->SetValue(u"posted");
  ASSERT_TRUE(OnAnotherThread([&] { return TtsWinDispatcher(Destination()).Dispatch(&notice); }));
  EXPECT_TRUE(kw::test::PumpMessagesUntil([&] { return MappingCloneManager().Count() == 0; }));
  EXPECT_EQ(responder.Received, std::vector<std::u16string>{u"posted"});
}

TEST_F(WinDispatcher, NothingIsDeliveredToNoWindowNorToOneThatIsGone) {
  HWND gone = NewStaticWindow();
  ::DestroyWindow(gone);
  TWinTestNotice notice;
  TWinTestRequest request;
  for (const HWND destination : {HWND{}, gone}) {
    SCOPED_TRACE(destination == nullptr ? "null" : "destroyed");
    EXPECT_FALSE(TtsWinDispatcher(destination).Dispatch(&notice));
    EXPECT_FALSE(TtsWinDispatcher(destination).Dispatch(&request));
    EXPECT_EQ(MappingCloneManager().Count(), 0);
  }
  // A post to 0 would have landed in this thread's own queue.
  MSG message;
  EXPECT_FALSE(
      ::PeekMessageW(&message, nullptr, WindowMessages().Dispatch, WindowMessages().Dispatch, PM_REMOVE));
}

TEST_F(WinDispatcher, TheCloneOfAPostNobodyOpensIsClosedByTheFirstAdditionAfter30Seconds) {
  kw::test::TTestClock clock(1000);
  const unique_hwnd nobody(NewStaticWindow());
  TWinTestNotice notice;
  ASSERT_TRUE(TtsWinDispatcher(nobody.Get()).Dispatch(&notice));
  kw::test::PumpMessagesUntil([] { return false; }, 0);
  EXPECT_EQ(MappingCloneManager().Count(), 1);
  clock.Advance(30000);
  ASSERT_TRUE(TtsWinDispatcher(nobody.Get()).Dispatch(&notice));
  EXPECT_EQ(MappingCloneManager().Count(), 2) << "not older than its life yet";
  clock.Advance(1);
  MappingCloneManager().Add(unique_handle());
  EXPECT_EQ(MappingCloneManager().Count(), 1);
  clock.Advance(30001);
  MappingCloneManager().Add(unique_handle());
  EXPECT_EQ(MappingCloneManager().Count(), 0);
}

TEST_F(WinDispatcher, ANumberInUseIsDrawnAgainAndItsSectionLeftAlone) {
  test::TResponder responder(Listener());
  const uint32_t taken = ThMappedObject::GenerateMappingNameID();
  TtsDispatcherMappedObject other(100, taken);
  std::fill_n(other.Bytes(), 100, 0x5A);
  ThMappedObject::SetNextMappingNameIDs({taken});
  TWinTestRequest message;
  message.Url->SetValue(u"fresh");
  ASSERT_TRUE(TtsWinDispatcher(Destination()).Dispatch(&message));
  EXPECT_EQ(message.Answer->Value(), 1005u);
  EXPECT_EQ(Bytes(other.Bytes(), 100), std::vector<uint8_t>(100, 0x5A));
}

TEST_F(WinDispatcher, ASectionTheSystemRefusesFailsTheDispatchWithoutAnError) {
  test::TResponder responder(Listener());
  const uint32_t number = ThMappedObject::GenerateMappingNameID();
  // An event holds the name the message's section would get, so the system refuses it.
  const unique_event squatter = unique_event::Create(
      TEventReset::Manual, Format(u"TtsMappedObject_TtsDispatcherMappedObject_%.8X", {number}));
  ThMappedObject::SetNextMappingNameIDs(std::vector<uint32_t>(16, number));
  TWinTestRequest message;
  EXPECT_FALSE(TtsWinDispatcher(Destination()).Dispatch(&message));
  EXPECT_TRUE(responder.Received.empty());
}

TEST_F(WinDispatcher, AResultNumberInUseLeavesThatSectionAloneAndFailsTheSend) {
  test::TResponder responder(Listener());
  const uint32_t resultNumber = ThMappedObject::GenerateMappingNameID();
  TtsResultMappedObject other(100, resultNumber);
  std::fill_n(other.Bytes(), 100, 0x5A);
  ThMappedObject::SetNextMappingNameIDs({ThMappedObject::GenerateMappingNameID(), resultNumber});
  TWinTestRequest message;
  message.Url->SetValue(u"u");
  EXPECT_FALSE(TtsWinDispatcher(Destination()).Dispatch(&message));
  EXPECT_EQ(responder.Received.size(), 1u);
  EXPECT_EQ(message.Answer->Value(), 0u);
  EXPECT_EQ(Bytes(other.Bytes(), 100), std::vector<uint8_t>(100, 0x5A));
}

TEST_F(WinDispatcher, SecretsAreWipedFromBothSectionsOnceRead) {
  // Queued, so that the receiver's view of the message's section stays to be looked at.
  Listener().SetQueueEnabled(true);
  const uint32_t number = ThMappedObject::GenerateMappingNameID();
  ThMappedObject::SetNextMappingNameIDs({number});
  TWinSecretRequest secret;
  secret.Password->SetValue(u"hunter2");
  ASSERT_TRUE(OnAnotherThread([&] { return TtsWinDispatcher(Destination()).Dispatch(&secret); }));
  TWinSecretRequest* queued = nullptr;
  ASSERT_TRUE(Listener().GetQueuedMessage(queued));
  EXPECT_EQ(queued->Password->Value(), u"hunter2");
  {
    const uint32_t size =
        TtsDispatcherMappedObject::HeaderSize + MessagePayloadSize(secret, TPayloadKind::WithClassName);
    const TtsDispatcherMappedObject received(ExistingSection, size, number);
    EXPECT_TRUE(received.MessageHeaderPtr().SendMessageDispatched());
    EXPECT_TRUE(AllZero(received.MemoryStreamPtr(), received.MemoryStreamSize()));
  }
  Listener().ReturnQueuedMessageResult(queued);

  // Answered at once, with the result kept in view after the sender merged it.
  Listener().SetQueueEnabled(false);
  test::TResponder responder(Listener());
  Listener().KeepResults = true;
  TWinSecretRequest answered;
  answered.Password->SetValue(u"hunter2");
  ASSERT_TRUE(TtsWinDispatcher(Destination()).Dispatch(&answered));
  EXPECT_EQ(responder.LastPassword, u"hunter2");
  EXPECT_EQ(answered.Answer->Value(), 1000u);
  ASSERT_EQ(Listener().KeptResults.size(), 1u);
  const TtsResultMappedObject& result = *Listener().KeptResults[0];
  EXPECT_TRUE(AllZero(result.MemoryStreamPtr(), result.MemoryStreamSize()));
  EXPECT_EQ(result.MessageHeaderPtr().Signature(), TtsWinResultMessageHeader::SignatureValue);
}

}  // namespace
}  // namespace kw::transport
