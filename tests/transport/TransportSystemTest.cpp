#include "transport/TransportSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transport/MemoryTransport.h"
#include "transport/CatalogMessage.h"
#include "util/Exceptions.h"

namespace kw::transport {
namespace {

using test::TMemoryDispatcher;
using test::TMemoryListener;
using test::TTestNotice;
using test::TTestRequest;
using Steps = std::vector<std::string>;

class TransportDispatch : public testing::Test {
 protected:
  static void SetUpTestSuite() { test::RegisterTestMessages(); }

  void SetUp() override {
    Request.Log = &Dispatcher.Steps;
    Listener.Subscribe<TTestRequest>(TtsMsgReceivedEvent::Bind<&TransportDispatch::ehRequest>(this));
    Listener.Subscribe<TTestNotice>(TtsMsgReceivedEvent::Bind<&TransportDispatch::ehNotice>(this));
  }

  // The receiver's handler: answers with the length of the Url it got and what else
  // it saw, so the test knows what travelled.
  void ehRequest(TtsCustomMessage& AMessage) {
    auto& request = static_cast<TTestRequest&>(AMessage);
    ReceivedUrl = request.Url->Value();
    ReceivedAnswerModified = request.Answer->Modified();
    if (ReceiverThrows) throw Exception(u"handler failed");
    if (ReceiverAnswers) request.Answer->SetValue(static_cast<uint32_t>(request.Url->Value().size()));
  }
  void ehNotice(TtsCustomMessage& AMessage) {
    ReceivedUrl = static_cast<TTestNotice&>(AMessage).Text->Value();
  }

  TMemoryListener Listener;
  TMemoryDispatcher Dispatcher{Listener};
  TTestRequest Request;
  std::u16string ReceivedUrl;
  bool ReceivedAnswerModified = false;
  bool ReceiverAnswers = true;
  bool ReceiverThrows = false;
};

TEST_F(TransportDispatch, ASentMessageComesBackWithTheReceiversChanges) {
  Request.Url->SetValue(u"https://example.test/");
  EXPECT_TRUE(Dispatcher.Dispatch(&Request));
  EXPECT_EQ(Dispatcher.Steps, (Steps{"PrepareDispatch", "BeforeDispatch", "CreateDispatchContext", "SendData",
                                     "ProcessSendResult", "AfterDispatch"}));
  EXPECT_EQ(ReceivedUrl, u"https://example.test/");
  EXPECT_EQ(Request.Answer->Value(), 21u);
  EXPECT_EQ(Request.Url->Value(), u"https://example.test/");
  EXPECT_EQ(Dispatcher.ContextsAlive, 0);
}

TEST_F(TransportDispatch, OnlyModifiedPropertiesTravel) {
  Request.Answer->SetValue(0);  // equal to the default: stays unmodified
  Request.Url->SetValue(u"x");
  ReceiverAnswers = false;
  EXPECT_TRUE(Dispatcher.Dispatch(&Request));
  EXPECT_FALSE(ReceivedAnswerModified);

  TTestRequest untouched;
  untouched.Answer->SetValue(7);
  untouched.Answer->SetModified(false);
  untouched.Url->SetValue(u"abc");
  ReceiverAnswers = true;
  EXPECT_TRUE(Dispatcher.Dispatch(&untouched));
  EXPECT_EQ(untouched.Answer->Value(), 3u) << "the receiver's change merged into the sender's message";
}

TEST_F(TransportDispatch, ANullMessageIsNotDispatched) {
  EXPECT_FALSE(Dispatcher.Dispatch(nullptr));
  EXPECT_TRUE(Dispatcher.Steps.empty());
}

TEST_F(TransportDispatch, FailedStepsGiveFalseWithTheMessageBracketedOnce) {
  struct Case {
    const char* name;
    bool TMemoryDispatcher::*knob;
    bool post;
    Steps steps;
  };
  const Case cases[] = {
      {"send without a context",
       &TMemoryDispatcher::NoContext,
       false,
       {"PrepareDispatch", "BeforeDispatch", "CreateDispatchContext", "AfterDispatch"}},
      {"post without a context",
       &TMemoryDispatcher::NoContext,
       true,
       {"PrepareDispatch", "BeforeDispatch", "CreateDispatchContext", "AfterDispatch"}},
      {"SendData fails",
       &TMemoryDispatcher::SendDataFails,
       false,
       {"PrepareDispatch", "BeforeDispatch", "CreateDispatchContext", "SendData", "AfterDispatch"}},
      {"ProcessSendResult fails",
       &TMemoryDispatcher::ProcessSendResultFails,
       false,
       {"PrepareDispatch", "BeforeDispatch", "CreateDispatchContext", "SendData", "ProcessSendResult",
        "AfterDispatch"}},
      {"PostData fails",
       &TMemoryDispatcher::PostDataFails,
       true,
       {"PrepareDispatch", "BeforeDispatch", "CreateDispatchContext", "PostData", "AfterDispatch"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryDispatcher dispatcher(Listener);
    dispatcher.*c.knob = true;
    TTestRequest request;
    TTestNotice notice;
    request.Log = &dispatcher.Steps;
    notice.Log = &dispatcher.Steps;
    EXPECT_FALSE(dispatcher.Dispatch(c.post ? static_cast<TtsCustomMessage*>(&notice) : &request));
    EXPECT_EQ(dispatcher.Steps, c.steps);
    EXPECT_EQ(dispatcher.ContextsAlive, 0);
  }
}

// Travels as a TTestRequest, but expects the answer as text: the receiver's number does not
// merge into it.
class TMismatchedRequest final : public TkwmCustomMessage {
 public:
  TMismatchedRequest() {
    FProperties.AddNew<TtsStringProperty>(u"Url")->SetValue(u"abc");
    FProperties.AddNew<TtsStringProperty>(u"Answer");
  }
  std::u16string_view GetClassName() const override { return TTestRequest::ClassName; }
  void AfterDispatch(TtsCustomDispatcher&) override { ++After; }
  int After = 0;
};

TEST_F(TransportDispatch, AnErrorInAStepReachesTheCallerAfterAfterDispatch) {
  {
    SCOPED_TRACE("the receiver's handler fails inside SendData");
    ReceiverThrows = true;
    Request.Url->SetValue(u"x");
    try {
      Dispatcher.Dispatch(&Request);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), u"handler failed");
    }
    EXPECT_EQ(Dispatcher.Steps, (Steps{"PrepareDispatch", "BeforeDispatch", "CreateDispatchContext",
                                       "SendData", "AfterDispatch"}));
    EXPECT_EQ(Dispatcher.ContextsAlive, 0);
    ReceiverThrows = false;
  }
  {
    SCOPED_TRACE("the result does not merge inside ProcessSendResult");
    TMemoryDispatcher dispatcher(Listener);
    TMismatchedRequest request;
    try {
      dispatcher.Dispatch(&request);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(),
                u"Invalid property class \"TtsDWORDProperty\" with name \"Answer\" when load from stream.");
    }
    EXPECT_EQ(dispatcher.Steps,
              (Steps{"PrepareDispatch", "CreateDispatchContext", "SendData", "ProcessSendResult"}));
    EXPECT_EQ(request.After, 1);
    EXPECT_EQ(dispatcher.ContextsAlive, 0);
  }
}

TEST_F(TransportDispatch, APostedMessageIsHandedOverWithoutAResult) {
  TTestNotice notice;
  notice.Text->SetValue(u"hello");
  EXPECT_TRUE(Dispatcher.Dispatch(&notice));
  EXPECT_EQ(Dispatcher.Steps, (Steps{"PrepareDispatch", "CreateDispatchContext", "PostData"}));
  EXPECT_EQ(ReceivedUrl, u"hello");
  EXPECT_EQ(Dispatcher.ContextsAlive, 0);
}

// Claims a dispatch method the dispatcher does not know.
class TOddMessage final : public TtsCustomMessage {
 public:
  static constexpr std::u16string_view ClassName = u"TOddMessage";
  std::u16string_view GetClassName() const override { return ClassName; }
  TtsDispatchMethod DispatchMethod() const override { return static_cast<TtsDispatchMethod>(2); }
  uint32_t SendTimeout() const override { return 0; }
  void AfterDispatch(TtsCustomDispatcher&) override { ++After; }
  int After = 0;
};

TEST_F(TransportDispatch, AnUnknownDispatchMethodGivesFalse) {
  TOddMessage message;
  EXPECT_FALSE(Dispatcher.Dispatch(&message));
  EXPECT_EQ(Dispatcher.Steps, (Steps{"PrepareDispatch"}));
  EXPECT_EQ(message.After, 1);
}

// Sends a second request from its AfterDispatch, as catalog messages do.
class TWithFollowUp final : public TTestRequest {
 public:
  static constexpr std::u16string_view ClassName = u"TTestRequest";  // travels as a plain request
  std::u16string_view GetClassName() const override { return ClassName; }
  void AfterDispatch(TtsCustomDispatcher& ADispatcher) override {
    TTestRequest followUp;
    followUp.Url->SetValue(u"follow-up");
    FollowUpSent = ADispatcher.Dispatch(&followUp);
    FollowUpAnswer = followUp.Answer->Value();
  }
  bool FollowUpSent = false;
  uint32_t FollowUpAnswer = 0;
};

TEST_F(TransportDispatch, AfterDispatchMayDispatchAFollowUpThroughTheSameDispatcher) {
  TWithFollowUp request;
  request.Url->SetValue(u"first");
  EXPECT_TRUE(Dispatcher.Dispatch(&request));
  EXPECT_EQ(request.Answer->Value(), 5u);
  EXPECT_TRUE(request.FollowUpSent);
  EXPECT_EQ(request.FollowUpAnswer, 9u);
}

TEST(TransportMessages, TheCatalogBaseIsSentAndWaitedForThirteenSeconds) {
  TTestRequest request;
  EXPECT_EQ(request.DispatchMethod(), TtsDispatchMethod::tdmSend);
  EXPECT_EQ(request.SendTimeout(), 13000u);
  EXPECT_FALSE(request.SendNonBlocking());
  EXPECT_EQ(request.Properties().Name(), u"");
}

TEST(TransportMessages, SavingWritesOnlyModifiedPropertiesAndLoadingMerges) {
  TTestRequest sent;
  sent.Url->SetValue(u"abc");
  TMemoryStream wire;
  sent.SaveToStream(&wire);
  const std::vector<uint8_t> expected = {1,   0,   0,   0,   17,  0,   0,   0,   'T', 't', 's', 'S', 't',
                                         'r', 'i', 'n', 'g', 'P', 'r', 'o', 'p', 'e', 'r', 't', 'y', 3,
                                         0,   0,   0,   'U', 'r', 'l', 3,   0,   0,   0,   'a', 'b', 'c'};
  EXPECT_EQ(std::vector<uint8_t>(wire.Memory(), wire.Memory() + wire.GetSize()), expected);

  TTestRequest received;
  received.Answer->SetValue(4);
  wire.SetPosition(0);
  received.LoadFromStream(&wire);
  EXPECT_EQ(received.Url->Value(), u"abc");
  EXPECT_EQ(received.Answer->Value(), 4u);
  EXPECT_FALSE(received.Url->Modified());
}

TEST(TransportMessages, TheRegistryRebuildsMessagesFromTheirNamesIgnoringCase) {
  test::RegisterTestMessages();
  const auto count = MessageClasses()->Entries().size();
  test::RegisterTestMessages();
  EXPECT_EQ(MessageClasses()->Entries().size(), count);
  auto message = MessageClasses()->GetClassByName(u"ttestDERIVEDrequest")->Create();
  EXPECT_EQ(message->GetClassName(), u"TTestDerivedRequest");
  EXPECT_NE(dynamic_cast<test::TTestDerivedRequest*>(message.get()), nullptr);
  EXPECT_EQ(MessageClasses()->GetClassByName(u"TkwmCustomMessage"), nullptr);
}

}  // namespace
}  // namespace kw::transport
