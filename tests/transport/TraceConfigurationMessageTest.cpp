#include "transport/TraceConfigurationMessage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/CapturingTraceListener.h"
#include "support/TempFolder.h"
#include "trace/TileAgentLog.h"
#include "trace/TraceSystem.h"
#include "transport/BlockBytes.h"
#include "transport/MemoryTransport.h"
#include "util/FileLocations.h"
#include "util/PlatformServices.h"
#include "util/ScopeExit.h"

namespace kw::transport {
namespace {

using trace::itListener;
using trace::itTraceSource;
using TItems = std::vector<std::pair<std::u16string, bool>>;

// What the main process answers.
struct TScenario {
  TItems TraceSources;
  TItems Listeners;
  std::u16string LogsPath;
  // A member of another class among the sources, as a careless peer may send.
  bool Noise = false;
};

class TraceConfigurationRequest : public testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterTraceConfigurationClasses(); }

  void SetUp() override {
    Listener.Subscribe<TkwmTraceConfiguration>(
        TtsMsgReceivedEvent::Bind<&TraceConfigurationRequest::ehTraceConfiguration>(this));
  }

  std::unique_ptr<trace::TtsTraceConfiguration> Load() { return LoadTraceConfiguration(Dispatcher); }

 public:
  // The main process's side.
  void ehTraceConfiguration(TtsCustomMessage& AMessage) {
    auto& answer = static_cast<TkwmTraceConfiguration&>(AMessage);
    ++Requests;
    RequestWasEmpty = answer.TraceSources().Count() == 0 && answer.Listeners().Count() == 0;
    for (const auto& [name, enabled] : Scenario.TraceSources) answer.TraceSources().AddItem(name, enabled);
    for (const auto& [name, enabled] : Scenario.Listeners) answer.Listeners().AddItem(name, enabled);
    if (Scenario.Noise) answer.TraceSources().AddNew<TtsStringProperty>(u"Noise")->SetValue(u"x");
    answer.SetLogsPath(Scenario.LogsPath);
  }

 protected:
  test::TMemoryListener Listener;
  test::TMemoryDispatcher Dispatcher{Listener};
  TScenario Scenario;
  int Requests = 0;
  bool RequestWasEmpty = false;
};

TEST(TraceConfigurationMessage, ABlockingRequestWithTwoGroupsAndAFolder) {
  RegisterTraceConfigurationClasses();
  const auto* entry = MessageClasses()->GetClassByName(u"TkwmTraceConfiguration");
  ASSERT_NE(entry, nullptr);
  const std::unique_ptr<TtsCustomMessage> request = entry->Create();
  EXPECT_EQ(request->GetClassName(), u"TkwmTraceConfiguration");
  EXPECT_EQ(request->DispatchMethod(), TtsDispatchMethod::tdmSend);
  EXPECT_FALSE(request->SendNonBlocking());
  EXPECT_EQ(request->SendTimeout(), 13000u);
  std::u16string members;
  for (int32_t i = 0; i < request->Properties().Count(); ++i) {
    const TtsProperty* member = request->Properties().GetPropertyByIndex(i);
    members += member->Name() + u":" + std::u16string(member->GetClassName()) + u" ";
  }
  EXPECT_EQ(members, u"TraceSources:TcfgItems Listeners:TcfgItems LogsPath:TtsStringProperty ");
  for (const std::u16string_view name : {u"TcfgItem", u"TcfgItems"}) {
    ASSERT_NE(PropertyClasses()->GetClassByName(name), nullptr);
    EXPECT_EQ(PropertyClasses()->GetClassByName(name)->Create(u"x")->GetClassName(), name);
  }
  // Nothing of the request is changed, so it travels as the empty block.
  TMemoryStream block;
  request->SaveToStream(&block);
  EXPECT_EQ(block.GetSize(), 4);
}

TEST_F(TraceConfigurationRequest, TheAnswerSwitchesSourcesAndListenersAndNamesTheLogsFolder) {
  Scenario = {
      {{u"KEYWARD_LOG", false}, {u"Other", true}}, {{u"TAFileListener", false}, {u"Extra", true}}, u"logs"};
  const auto configuration = Load();
  EXPECT_EQ(Requests, 1);
  EXPECT_TRUE(RequestWasEmpty);
  // Names compare ignoring case; what the answer does not name stays enabled.
  EXPECT_FALSE(configuration->GetItem(itTraceSource, u"keyward_log").Enabled());
  EXPECT_TRUE(configuration->GetItem(itTraceSource, u"Other").Enabled());
  EXPECT_FALSE(configuration->GetItem(itListener, u"TAFileListener").Enabled());
  EXPECT_TRUE(configuration->GetItem(itListener, u"Extra").Enabled());
  EXPECT_TRUE(configuration->GetItem(itListener, u"KEYWARD_LOG").Enabled());
  EXPECT_TRUE(configuration->GetItem(itTraceSource, u"Unnamed").Enabled());
  EXPECT_EQ(configuration->LogsPath(), u"logs" + std::u16string(1, PathDelimiter));
}

TEST_F(TraceConfigurationRequest, WithoutAUsableAnswerEverythingStaysEnabledAndTheFolderUnknown) {
  struct Case {
    const char* What;
    void (*Prepare)(test::TMemoryListener&, test::TMemoryDispatcher&);
    bool Answered;
  };
  const Case cases[] = {
      {"no main process, or no answer in time",
       [](test::TMemoryListener&, test::TMemoryDispatcher& ADispatcher) { ADispatcher.SendDataFails = true; },
       false},
      {"nothing to send",
       [](test::TMemoryListener&, test::TMemoryDispatcher& ADispatcher) { ADispatcher.NoContext = true; },
       false},
      {"the answer's result is lost",
       [](test::TMemoryListener&, test::TMemoryDispatcher& ADispatcher) {
         ADispatcher.ProcessSendResultFails = true;
       },
       false},
      {"an answer without a result",
       [](test::TMemoryListener& AListener, test::TMemoryDispatcher&) { AListener.UnsubscribeAll(); }, false},
      {"an answer with an empty folder", [](test::TMemoryListener&, test::TMemoryDispatcher&) {}, true},
  };
  Scenario = {{{u"KEYWARD_LOG", false}}, {}, u""};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    test::TMemoryListener listener;
    test::TMemoryDispatcher dispatcher{listener};
    listener.Subscribe<TkwmTraceConfiguration>(
        TtsMsgReceivedEvent::Bind<&TraceConfigurationRequest::ehTraceConfiguration>(this));
    c.Prepare(listener, dispatcher);
    const auto configuration = LoadTraceConfiguration(dispatcher);
    EXPECT_EQ(configuration->GetItem(itTraceSource, u"KEYWARD_LOG").Enabled(), !c.Answered);
    // Not the root of a drive: an unknown folder puts the log in the current folder.
    EXPECT_EQ(configuration->LogsPath(), u"");
  }
}

TEST_F(TraceConfigurationRequest, MembersThatAreNoItemsArePassedOver) {
  Scenario = {{{u"KEYWARD_LOG", false}}, {}, u"logs", true};
  const auto configuration = Load();
  EXPECT_FALSE(configuration->GetItem(itTraceSource, u"KEYWARD_LOG").Enabled());
  const trace::TtsConfigurationAnswer answer = [&] {
    TkwmTraceConfiguration message;
    Dispatcher.Dispatch(&message);
    return ReadConfigurationAnswer(message);
  }();
  ASSERT_EQ(answer.TraceSources.size(), 1u);
  EXPECT_EQ(answer.TraceSources[0].Name, u"KEYWARD_LOG");
}

// Hands the sender a result block of the test's own, as the window transport would read
// it from the receiver's result section.
class TBlockDispatcher final : public TtsCustomDispatcher {
 public:
  explicit TBlockDispatcher(std::vector<uint8_t> AResult) : FResult(std::move(AResult)) {}

 protected:
  std::unique_ptr<TtsCustomDispatchMessageContext> CreateDispatchContext(TtsCustomMessage&) override {
    return std::make_unique<TtsCustomDispatchMessageContext>();
  }
  bool SendData(TtsCustomMessage&, TtsCustomDispatchMessageContext&) override { return true; }
  bool ProcessSendResult(TtsCustomMessage& AMessage, TtsCustomDispatchMessageContext&) override {
    TMemoryStream block;
    block.WriteBuffer(FResult.data(), static_cast<int64_t>(FResult.size()));
    block.SetPosition(0);
    AMessage.LoadFromStream(&block);
    return true;
  }
  bool PostData(TtsCustomDispatchMessageContext&) override { return false; }

 private:
  std::vector<uint8_t> FResult;
};

TEST(TraceConfigurationAnswer, AnAnswerThatDoesNotReadLeavesTheDefaults) {
  RegisterTraceConfigurationClasses();
  using namespace test;
  const std::vector<uint8_t> disabled = Entry(
      "TcfgItems", "TraceSources",
      Cat({Le32(1),
           Entry("TcfgItem", "KEYWARD_LOG", Cat({Le32(1), Entry("TtsBooleanProperty", "Enabled", {0})}))}));
  const std::vector<uint8_t> folder = Entry("TtsStringProperty", "LogsPath", Str("logs"));
  struct Case {
    const char* What;
    std::vector<uint8_t> Block;
    bool Reads;
  };
  const Case cases[] = {
      {"a whole answer", Cat({Le32(2), disabled, folder}), true},
      {"cut short", Cat({Le32(3), disabled, folder}), false},
      {"the folder as a number", Cat({Le32(2), disabled, Entry("TtsDWORDProperty", "LogsPath", Le32(1))}),
       false},
      {"an item's flag as a string",
       Cat({Le32(1),
            Entry("TcfgItems", "TraceSources",
                  Cat({Le32(1), Entry("TcfgItem", "KEYWARD_LOG",
                                      Cat({Le32(1), Entry("TtsStringProperty", "Enabled", Str("0"))}))}))}),
       false},
      {"a class nobody registered", Cat({Le32(2), disabled, Entry("TtsProperties", "Other", Le32(0))}),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TBlockDispatcher dispatcher(c.Block);
    const auto configuration = LoadTraceConfiguration(dispatcher);
    EXPECT_EQ(configuration->GetItem(itTraceSource, u"KEYWARD_LOG").Enabled(), !c.Reads);
    EXPECT_EQ(configuration->LogsPath(), c.Reads ? u"logs" + std::u16string(1, PathDelimiter) : u"");
  }
}

// What the answer does to the program's tracing once the configuration is attached.
class TraceConfigurationEffect : public TraceConfigurationRequest {
 protected:
  // Attached to the program's trace system until the scope ends.
  [[nodiscard]] static auto Attached(trace::TtsCustomConfiguration& AConfiguration) {
    trace::TraceSystem().SetConfiguration(&AConfiguration);
    return ScopeExit([] { trace::TraceSystem().SetConfiguration(nullptr); });
  }

  kw::test::TTempFolder Folder;
};

TEST_F(TraceConfigurationEffect, DisablingKeywardLogSilencesTheAgent) {
  Scenario = {{{u"KEYWARD_LOG", false}}, {}, u""};
  const auto configuration = Load();
  trace::TTraceSystem system;
  system.SetConfiguration(configuration.get());
  kw::test::TCapturingTraceListener capture(u"Capture", true, system);
  system.TraceSource(u"KEYWARD_LOG").Trace(trace::etInfo, 911, u"silenced");
  system.TraceSource(u"Other").Trace(trace::etInfo, 911, u"heard");
  const auto traces = capture.Traces();
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0].Message, u"heard");
  system.SetConfiguration(nullptr);
}

TEST_F(TraceConfigurationEffect, TheLogLiesInTheAnsweredFolderUnlessItsListenerIsOff) {
  const std::u16string logs = Folder.CreateSubfolder(u"logs");
  const std::u16string file = logs + PathDelimiter + u"taLog.log";
  for (const bool listenerOn : {false, true}) {
    SCOPED_TRACE(listenerOn);
    Scenario = {{}, {{u"TAFileListener", listenerOn}}, logs};
    const auto configuration = Load();
    {
      const auto attached = Attached(*configuration);
      trace::TTileAgentLog log;
      EXPECT_EQ(log.Listener().FileName(), file);
      trace::TraceSource(u"KEYWARD_LOG").Trace(trace::etInfo, 911, u"ChooseLogin >>");
    }
    EXPECT_EQ(platform::FileExists(file), listenerOn);
  }
}

TEST_F(TraceConfigurationEffect, AnEmptyFolderPutsTheLogInTheCurrentFolder) {
  Scenario = {{}, {{u"TAFileListener", true}}, u""};
  const auto configuration = Load();
  const auto attached = Attached(*configuration);
  trace::TTileAgentLog log;
  EXPECT_EQ(log.Listener().FileName(), u"taLog.log");
}

}  // namespace
}  // namespace kw::transport
