// The shared catalog between kwcore.exe, the reference main process, which sends every
// catalog message class by name, and this process as the agent, which rebuilds each whole.
// First, so that its GetClassName macro renames the member alike in every header below.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CoreScenarios.h"
#include "WinTransportFixture.h"
#include "support/TestStreams.h"
#include "support/win32/MessagePump.h"
#include "support/win32/ReferenceMainProcess.h"
#include "transport/CatalogClasses.h"
#include "transport/FillProperties.h"

namespace kw::transport {
namespace {

using nlohmann::json;

// Keeps every catalog message this process's listener receives, as its whole block.
class TCatalogAgent {
 public:
  explicit TCatalogAgent(TtsCustomListener& AListener) : FListener(AListener) {
    for (const TtsMessageClasses::TEntry& entry : MessageClasses()->Entries()) {
      if (!IsCatalogMessage(entry.ClassName)) continue;
      FClasses.push_back(MessageClassOf(*entry.Create()));
      FListener.Subscribe(FClasses.back(), Event());
    }
  }
  ~TCatalogAgent() {
    for (const TtsCustomMessageClass& messageClass : FClasses) FListener.Unsubscribe(messageClass, Event());
  }
  TCatalogAgent(const TCatalogAgent&) = delete;
  TCatalogAgent& operator=(const TCatalogAgent&) = delete;

  static bool IsCatalogMessage(std::u16string_view AClassName) {
    const size_t index = CatalogIndexOf(AClassName);
    return index < CatalogTable.size() && !CatalogTable[index].IsGroup();
  }

  struct TReceived {
    std::u16string ClassName;
    std::vector<uint8_t> Properties;
  };
  std::vector<TReceived> Received;

 private:
  TtsMsgReceivedEvent Event() { return TtsMsgReceivedEvent::Bind<&TCatalogAgent::Handle>(this); }
  void Handle(TtsCustomMessage& AMessage) {
    Received.push_back({std::u16string(AMessage.GetClassName()), AllProperties(AMessage)});
  }

 public:
  static std::vector<uint8_t> AllProperties(TtsCustomMessage& AMessage) {
    TMemoryStream stream;
    AMessage.Properties().SaveToStream(&stream, false);
    return kw::test::Bytes(stream);
  }

 private:
  TtsCustomListener& FListener;
  std::vector<TtsCustomMessageClass> FClasses;
};

class CatalogCrossProcess : public test::TWinTransportTest {
 protected:
  CatalogCrossProcess() { RegisterCatalogClasses(); }
};

TEST_F(CatalogCrossProcess, EveryClassTheMainProcessSendsByNameArrivesWhole) {
  TCatalogAgent agent(Listener());
  kw::test::TReferenceMainProcess core(test::StandardScenario());
  int classes = 0;
  for (const TtsMessageClasses::TEntry& entry : MessageClasses()->Entries()) {
    if (!TCatalogAgent::IsCatalogMessage(entry.ClassName)) continue;
    SCOPED_TRACE(testing::PrintToString(std::u16string(entry.ClassName)));
    ++classes;
    const std::unique_ptr<TtsCustomMessage> expected = entry.Create();
    test::FillEveryProperty(expected->Properties());
    // The submit messages would make kwcore wait for a password assistant that never shows.
    TtsProperties& properties = expected->Properties();
    if (auto* action = dynamic_cast<TtsDWORDProperty*>(properties.GetProperty(u"Action"))) action->SetValue(1);
    if (auto* showed = dynamic_cast<TtsBooleanProperty*>(properties.GetProperty(u"PasswordAssistantShowed")))
      showed->SetValue(false);
    agent.Received.clear();
    const std::vector<json> lines = core.Command(kw::test::SendCommandFor(*expected));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[lines.size() - 2].value("ok", false)) << lines[lines.size() - 2];
    // A post may still be on its way.
    ASSERT_TRUE(kw::test::PumpMessagesUntil([&] { return !agent.Received.empty(); }));
    ASSERT_EQ(agent.Received.size(), 1u);
    EXPECT_EQ(agent.Received[0].ClassName, entry.ClassName);
    EXPECT_EQ(agent.Received[0].Properties, TCatalogAgent::AllProperties(*expected));
  }
  // Every catalog class but the seven family bases, which are never sent as such.
  EXPECT_EQ(classes, 75);
}

}  // namespace
}  // namespace kw::transport
