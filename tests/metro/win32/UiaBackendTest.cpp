// The UI Automation backend over the fake automation object: the session's set-up, every
// call the hub's detection makes, a failure at each of them, events on the desktop's threads,
// and nothing the fake handed out alive at the end (checked when each desktop goes).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "metro/DetectingFocusHandler.h"
#include "metro/win32/FakeUiaDesktop.h"
#include "metro/win32/UiaEventHandlers.h"
#include "util/FileLocations.h"
#include "util/TextConversion.h"

namespace kw::metro::test {
namespace {

TEST(UiaBackend, TheSessionGivesAHungApplicationAboutTwoSeconds) {
  TFakeUiaDesktop desktop;
  EXPECT_EQ(desktop.Fake().ConnectionTimeout(), 2000u);
  EXPECT_EQ(desktop.Fake().TransactionTimeout(), 2000u);
}

TEST(UiaBackend, TheFakeCountsWhatItHandedOutUntilItIsReleased) {
  TFakeUiaDesktop desktop;
  const int64_t objects = TFakeUiAutomation::LiveObjects();
  auto* element = static_cast<IUIAutomationElement*>(
      desktop.Fake().NewElement(desktop.Desktop().Element(*desktop.Desktop().CreateAutomation(), "login")));
  ASSERT_TRUE(element);
  EXPECT_EQ(TFakeUiAutomation::LiveObjects(), objects + 1);
  VARIANT name;
  ASSERT_EQ(element->GetCurrentPropertyValue(UIA_NamePropertyId, &name), S_OK);
  ASSERT_EQ(name.vt, VT_BSTR);
  EXPECT_EQ(TFakeUiAutomation::LiveAllocations(), 1);
  VARIANT rect;
  ASSERT_EQ(element->GetCurrentPropertyValue(UIA_BoundingRectanglePropertyId, &rect), S_OK);
  EXPECT_EQ(rect.vt, VT_ARRAY | VT_R8);
  EXPECT_GE(TFakeUiAutomation::LiveAllocations(), 2);
  ::VariantClear(&name);
  ::VariantClear(&rect);
  EXPECT_EQ(TFakeUiAutomation::LiveAllocations(), 0);
  element->Release();
  EXPECT_EQ(TFakeUiAutomation::LiveObjects(), objects);
}

class TCountingFocusHandler final : public IFocusChangedEventHandler {
 public:
  void HandleFocusChangedEvent(const TElement&) noexcept override { ++FEvents; }
  int Events() const { return FEvents; }

 private:
  std::atomic<int> FEvents{0};
};

TEST(UiaBackend, EventHandlerObjectsAreFreeThreadedAndHoldTheirHandlerUntilTheLastRelease) {
  const TComInitialization com(COINIT_MULTITHREADED);
  auto seam = std::make_shared<TCountingFocusHandler>();
  const std::weak_ptr<TCountingFocusHandler> watched = seam;
  const auto deliveries = std::make_shared<TUiaDeliveries>();
  auto handler =
      TUiaFocusChangedEventHandler::Create(seam, [](IUIAutomationElement*) { return TElement(); }, deliveries);
  seam.reset();
  ASSERT_TRUE(handler);
  TComPtr<IUnknown> agile;
  EXPECT_EQ(handler->QueryInterface(__uuidof(IAgileObject), agile.PutVoid()), S_OK);
  TComPtr<IMarshal> marshal;
  ASSERT_EQ(handler->QueryInterface(__uuidof(IMarshal), marshal.PutVoid()), S_OK);
  CLSID unmarshaler{};
  ASSERT_EQ(marshal->GetUnmarshalClass(__uuidof(IUIAutomationFocusChangedEventHandler), handler.Get(),
                                       MSHCTX_INPROC, nullptr, MSHLFLAGS_NORMAL, &unmarshaler),
            S_OK);
  // CLSID_InProcFreeMarshaler: other apartments get the object itself, not a proxy.
  constexpr CLSID FreeMarshaler = {0x0000033A, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  EXPECT_TRUE(IsEqualCLSID(unmarshaler, FreeMarshaler));
  EXPECT_EQ(handler->QueryInterface(__uuidof(IUIAutomationEventHandler), agile.PutVoid()), E_NOINTERFACE);
  std::thread([&] { EXPECT_EQ(handler->HandleFocusChangedEvent(nullptr), S_OK); }).join();
  EXPECT_EQ(watched.lock()->Events(), 1);
  // Once the session has stopped its deliveries, a late one calls nothing.
  EXPECT_TRUE(deliveries->Stop(0));
  EXPECT_EQ(handler->HandleFocusChangedEvent(nullptr), S_OK);
  EXPECT_EQ(watched.lock()->Events(), 1);
  marshal.Reset();
  agile.Reset();
  EXPECT_FALSE(watched.expired());
  handler.Reset();
  EXPECT_TRUE(watched.expired());
}

struct TDetection {
  size_t Passes = 0;
  bool Found = false;
  std::string Root, Password, Login;
  std::u16string Name, Link;
  bool RemovedAll = false;
};

// The hub's look at a focus change onto the password box, on the desktop's event thread.
TDetection Detect(TFakeUiaDesktop& ADesktop) {
  auto handler = std::make_shared<TDetectingFocusHandler>(ADesktop.Session());
  TDetection detection;
  if (ADesktop.Session()->AddFocusChangedEventHandler(EventCacheRequest(), handler)) {
    ADesktop.Desktop().Focus("password");
    ADesktop.Desktop().WaitForEvents();
  }
  detection.RemovedAll = ADesktop.Session()->RemoveAllEventHandlers();
  const auto passes = handler->Passes();
  detection.Passes = passes.size();
  if (passes.size() != 1 || !passes[0].Form) return detection;
  const auto& form = passes[0].Form;
  detection.Found = true;
  detection.Root = ADesktop.KeyOf(form->GetFormElement());
  detection.Password = ADesktop.KeyOf(form->GetPasswordElement());
  detection.Name = form->GetName();
  detection.Link = form->GetLink();
  form->SetValues(u"alice@contoso.example", u"correct horse");
  return detection;
}

TEST(UiaBackend, TheAnalyzerFindsTheFormAndTheFormFillsIt) {
  TFakeUiaDesktop desktop;
  const TDetection detection = Detect(desktop);
  ASSERT_TRUE(detection.Found);
  EXPECT_EQ(detection.Root, "window");
  EXPECT_EQ(detection.Password, "password");
  EXPECT_EQ(Utf16ToUtf8(detection.Name), "Contoso Mail");
  EXPECT_EQ(Utf16ToUtf8(detection.Link), Utf16ToUtf8(ExecutablePath()));
  EXPECT_EQ(Utf16ToUtf8(desktop.Desktop().Value("login")), "alice@contoso.example");
  EXPECT_EQ(Utf16ToUtf8(desktop.Desktop().Value("password")), "correct horse");
  EXPECT_TRUE(detection.RemovedAll);
}

TEST(UiaBackend, AFailureAtAnyCallYieldsNothingForItsStepAndLeaksNothing) {
  struct Case {
    TFakeCall Call;
    const char* Name;
    // Whether the detection makes such a call, and whether it still finds the form.
    bool Made;
    bool Found;
  };
  const Case cases[] = {
      {TFakeCall::CompareElements, "CompareElements", false, true},
      {TFakeCall::GetRootElement, "GetRootElement", true, true},
      {TFakeCall::GetRawViewWalker, "GetRawViewWalker", true, false},
      {TFakeCall::CreateCacheRequest, "CreateCacheRequest", true, false},
      {TFakeCall::AddProperty, "AddProperty", true, false},
      {TFakeCall::CreateCondition, "CreateCondition", true, false},
      {TFakeCall::AddEventHandler, "AddEventHandler", true, false},
      {TFakeCall::RemoveAllEventHandlers, "RemoveAllEventHandlers", true, true},
      {TFakeCall::GetParentElement, "GetParentElement", true, false},
      {TFakeCall::GetFirstChildElement, "GetFirstChildElement", false, true},
      {TFakeCall::FindAll, "FindAll", true, false},
      {TFakeCall::GetLength, "GetLength", true, false},
      {TFakeCall::GetElement, "GetElement", true, false},
      {TFakeCall::GetCurrentPropertyValue, "GetCurrentPropertyValue", true, true},
      {TFakeCall::GetCachedPropertyValue, "GetCachedPropertyValue", true, false},
      {TFakeCall::GetCurrentPattern, "GetCurrentPattern", true, true},
      {TFakeCall::GetPatternValue, "GetPatternValue", false, true},
      {TFakeCall::SetValue, "SetValue", true, true},
      {TFakeCall::BuildUpdatedCache, "BuildUpdatedCache", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every call of the kind fails, from the session's creation on.
    TFakeUiaDesktop desktop([&](TFakeUiAutomation& AFake) { AFake.Fail(c.Call, 1000000); });
    const TDetection detection = Detect(desktop);
    EXPECT_EQ(desktop.Fake().Calls(c.Call) > 0, c.Made);
    EXPECT_EQ(detection.Found, c.Found);
    EXPECT_EQ(detection.RemovedAll, c.Call != TFakeCall::RemoveAllEventHandlers);
    if (!detection.RemovedAll) {
      // A refused removal leaves the registrations (which hold the session through the
      // hub's handler) until a removal succeeds.
      EXPECT_EQ(desktop.Fake().Registrations(), 1u);
      desktop.Fake().Heal();
      EXPECT_TRUE(desktop.Session()->RemoveAllEventHandlers());
    }
    if (detection.Found) {
      EXPECT_EQ(detection.Root, "window");
      EXPECT_EQ(detection.Password, "password");
      EXPECT_EQ(Utf16ToUtf8(detection.Link), Utf16ToUtf8(ExecutablePath()));
      const bool written = c.Call != TFakeCall::GetCurrentPattern && c.Call != TFakeCall::SetValue;
      EXPECT_EQ(Utf16ToUtf8(desktop.Desktop().Value("login")), written ? "alice@contoso.example" : "");
    }
  }
}

}  // namespace
}  // namespace kw::metro::test
