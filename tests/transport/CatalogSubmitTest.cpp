#include "transport/CatalogSubmit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transport/CatalogClasses.h"
#include "transport/MemoryTransport.h"
#include "util/Exceptions.h"

namespace kw::transport {
namespace {

// A desktop of the test's own: one application window for one browser window, a keyboard
// that shows or not, a password assistant that closes or not.
class TFakeDesktop final : public TCatalogDesktop {
 public:
  uint32_t ApplicationWindowOf(uint32_t AWindow) override {
    Looked.push_back(AWindow);
    return AWindow == 0x100 ? 0x200 : 0;
  }
  bool IsVirtualKeyboardShowed() override { return KeyboardShowed; }
  void HideVirtualKeyboardBalloon(uint32_t AWindow) override { Hidden.push_back(AWindow); }
  bool WaitForPasswordAssistantClosed() override {
    ++Waits;
    return AssistantCloses;
  }

  std::vector<uint32_t> Looked;
  std::vector<uint32_t> Hidden;
  bool KeyboardShowed = false;
  bool AssistantCloses = true;
  int Waits = 0;
};

class CatalogSubmit : public testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterCatalogClasses(); }

  void SetUp() override {
    CatalogDesktop().SetClass<TFakeDesktop>();
    Desktop = &static_cast<TFakeDesktop&>(CatalogDesktop().Instance());
    Listener.Subscribe<TkwmWebBrowserBeforeSubmit>(
        TtsMsgReceivedEvent::Bind<&CatalogSubmit::ehBeforeSubmit>(this));
    Listener.Subscribe<TkwmGetBeforeSubmitManagerXml>(
        TtsMsgReceivedEvent::Bind<&CatalogSubmit::ehGetBeforeSubmitManagerXml>(this));
    Listener.Subscribe<TkwmBeforeSubmitIEPromptWindow>(
        TtsMsgReceivedEvent::Bind<&CatalogSubmit::ehPrompt>(this));
  }
  void TearDown() override {
    CatalogDesktop().Free();
    CatalogDesktop().SetClass(nullptr);
  }

  // The main process's side.
  void ehBeforeSubmit(TtsCustomMessage& AMessage) {
    static_cast<TkwmWebBrowserBeforeSubmit&>(AMessage).SetEnum(u"Action", Answer);
    if (FollowUpNotDelivered) Dispatcher.SendDataFails = true;
  }
  void ehGetBeforeSubmitManagerXml(TtsCustomMessage& AMessage) {
    ++FollowUps;
    if (FollowUpRaises) throw Exception(u"the manager failed");
    static_cast<TkwmGetBeforeSubmitManagerXml&>(AMessage).SetString(u"Xml", Xml);
  }
  void ehPrompt(TtsCustomMessage& AMessage) {
    static_cast<TkwmBeforeSubmitIEPromptWindow&>(AMessage).SetBoolean(u"PasswordAssistantShowed",
                                                                      AssistantShowed);
  }

  TFakeDesktop* Desktop = nullptr;
  test::TMemoryListener Listener;
  test::TMemoryDispatcher Dispatcher{Listener};
  TkwmBeforeSubmitAction Answer = TkwmBeforeSubmitAction::bsaContinue;
  std::u16string Xml;
  bool FollowUpNotDelivered = false;
  bool FollowUpRaises = false;
  bool AssistantShowed = false;
  int FollowUps = 0;
};

TEST_F(CatalogSubmit, TheVirtualKeyboardOfTheApplicationWindowIsHiddenFirst) {
  struct Case {
    const char* What;
    uint32_t BrowserWnd;
    uint32_t ApplicationWindow;  // set before the dispatch
    bool KeyboardShowed;
    std::vector<uint32_t> Looked;
    std::vector<uint32_t> Hidden;
    uint32_t ApplicationWindowAfter;
  };
  const Case cases[] = {
      {"found and shown", 0x100, 0, true, {0x100}, {0x200}, 0x200},
      {"found, not shown", 0x100, 0, false, {0x100}, {}, 0x200},
      {"no application window", 0x300, 0, true, {0x300}, {}, 0},
      {"already known", 0x100, 0x500, true, {}, {0x500}, 0x500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Desktop->Looked.clear();
    Desktop->Hidden.clear();
    Desktop->KeyboardShowed = c.KeyboardShowed;
    TkwmWebBrowserBeforeSubmit submit;
    submit.SetDWORD(u"BrowserWnd", c.BrowserWnd);
    submit.SetApplicationWindow(c.ApplicationWindow);
    EXPECT_TRUE(Dispatcher.Dispatch(&submit));
    EXPECT_EQ(Desktop->Looked, c.Looked);
    EXPECT_EQ(Desktop->Hidden, c.Hidden);
    EXPECT_EQ(submit.ApplicationWindow(), c.ApplicationWindowAfter);
  }
}

TEST_F(CatalogSubmit, AfterThePasswordAssistantTheManagersTextIsFetchedThroughTheSameDispatcher) {
  struct Case {
    const char* What;
    TkwmBeforeSubmitAction Answer;
    bool AssistantCloses;
    std::u16string_view Xml;
    bool FollowUpNotDelivered;
    bool FollowUpRaises;
    int Waits;
    int FollowUps;
    std::u16string_view Kept;
  };
  const Case cases[] = {
      {"no wait asked", TkwmBeforeSubmitAction::bsaContinue, true, u"<a/>", false, false, 0, 0, u"before"},
      {"fetched", TkwmBeforeSubmitAction::bsaWaitForPasswordAssistant, true, u"<a/>", false, false, 1, 1,
       u"<a/>"},
      {"empty text", TkwmBeforeSubmitAction::bsaWaitForPasswordAssistant, true, u"", false, false, 1, 1,
       u"before"},
      {"the wait gave up", TkwmBeforeSubmitAction::bsaWaitForPasswordAssistant, false, u"<a/>", false, false,
       1, 0, u"before"},
      {"not delivered", TkwmBeforeSubmitAction::bsaWaitForPasswordAssistant, true, u"<a/>", true, false, 1, 0,
       u"before"},
      {"the receiver failed", TkwmBeforeSubmitAction::bsaWaitForPasswordAssistant, true, u"<a/>", false, true,
       1, 1, u"before"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Desktop->Waits = 0;
    Desktop->AssistantCloses = c.AssistantCloses;
    Dispatcher.SendDataFails = false;
    Answer = c.Answer;
    Xml = c.Xml;
    FollowUpNotDelivered = c.FollowUpNotDelivered;
    FollowUpRaises = c.FollowUpRaises;
    FollowUps = 0;
    TkwmWebBrowserBeforeSubmit submit;
    submit.SetBeforeSubmitManagerXml(u"before");
    EXPECT_TRUE(Dispatcher.Dispatch(&submit));
    EXPECT_EQ(Desktop->Waits, c.Waits);
    EXPECT_EQ(FollowUps, c.FollowUps);
    EXPECT_EQ(submit.BeforeSubmitManagerXml(), c.Kept);
  }
  // Every follow-up was freed.
  EXPECT_EQ(Dispatcher.ContextsAlive, 0);
}

TEST_F(CatalogSubmit, TheInternetExplorerPromptWaitsWhileTheAssistantShows) {
  for (const bool showed : {false, true}) {
    SCOPED_TRACE(showed);
    Desktop->Waits = 0;
    AssistantShowed = showed;
    TkwmBeforeSubmitIEPromptWindow prompt;
    EXPECT_TRUE(Dispatcher.Dispatch(&prompt));
    EXPECT_EQ(Desktop->Waits, showed ? 1 : 0);
  }
}

TEST_F(CatalogSubmit, WithoutADesktopTheSubmitIsNotSent) {
  CatalogDesktop().Free();
  CatalogDesktop().SetClass(nullptr);
  TkwmWebBrowserBeforeSubmit submit;
  try {
    Dispatcher.Dispatch(&submit);
    ADD_FAILURE() << "dispatched";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"CatalogDesktop class not specified");
  }
  EXPECT_EQ(Dispatcher.Steps, std::vector<std::string>{"PrepareDispatch"});
}

}  // namespace
}  // namespace kw::transport
