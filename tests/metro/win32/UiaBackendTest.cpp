// The UI Automation backend over the fake automation object: the session's set-up, every
// call the hub's detection makes, a failure at each of them, events on the desktop's threads,
// and nothing the fake handed out alive at the end (checked when each desktop goes).
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

#include "metro/DetectingFocusHandler.h"
#include "metro/win32/FakeUiaDesktop.h"
#include "metro/win32/UiaEventHandlers.h"
#include "metro/win32/UiaValues.h"
#include "util/FileLocations.h"
#include "util/ScopeExit.h"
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
  auto handler = TUiaFocusChangedEventHandler::Create(
      seam, [](IUIAutomationElement*) { return TElement(); }, deliveries);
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

// A rectangle that another process's provider gave as doubles: one whose edges are no
// numbers or leave 32 bits yields nothing, and the conversion never overflows.
TEST(UiaBackend, ARectangleIsTakenOnlyWhenItsEdgesFitThirtyTwoBits) {
  struct Case {
    std::array<double, 4> Extent;
    std::optional<TRect> Rect;
  };
  const Case cases[] = {
      {{433, 350, 500, 32}, TRect{433, 350, 933, 382}},
      {{std::numeric_limits<double>::quiet_NaN(), 0, 10, 10}, std::nullopt},
      {{0, 0, std::numeric_limits<double>::infinity(), 10}, std::nullopt},
      {{2147483600.0, 0, 100, 10}, std::nullopt},
      {{-1e300, 0, 10, 10}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Extent));
    SAFEARRAY* array = ::SafeArrayCreateVector(VT_R8, 0, 4);
    ASSERT_TRUE(array);
    double* data = nullptr;
    ASSERT_EQ(::SafeArrayAccessData(array, reinterpret_cast<void**>(&data)), S_OK);
    for (size_t i = 0; i < 4; ++i) data[i] = c.Extent[i];
    ::SafeArrayUnaccessData(array);
    TVariant value;
    value.Put()->vt = VT_ARRAY | VT_R8;
    value.Get().parray = array;
    EXPECT_EQ(ValueAs<TRect>(PropertyFromVariant(value.Get())), c.Rect);
  }
}

// The calls the backend counts as reaching another process are those the fake counts of the
// kinds that may ask an application; building conditions and cache requests, and reading an
// array or a cache, ask nobody.
TEST(UiaBackend, ItsPlatformCallsAreTheCallsThatMayAskTheApplication) {
  TFakeUiaDesktop desktop;
  const uint64_t before = desktop.Session()->PlatformCalls();
  const TDetection detection = Detect(desktop);
  ASSERT_TRUE(detection.Found);
  uint64_t asked = 0;
  for (TFakeCall call : {TFakeCall::CompareElements, TFakeCall::GetRootElement, TFakeCall::AddEventHandler,
                         TFakeCall::RemoveEventHandler, TFakeCall::RemoveAllEventHandlers,
                         TFakeCall::GetParentElement, TFakeCall::GetFirstChildElement, TFakeCall::FindAll,
                         TFakeCall::GetCurrentPropertyValue, TFakeCall::GetCurrentPattern,
                         TFakeCall::GetPatternValue, TFakeCall::SetValue, TFakeCall::BuildUpdatedCache}) {
    asked += desktop.Fake().Calls(call);
  }
  EXPECT_EQ(desktop.Session()->PlatformCalls() - before, asked);
  EXPECT_GT(asked, desktop.Session()->Calls().Total() / 2) << "most of the seam's calls ask the application";
}

// An application whose provider hangs in a search: the detection gives up after the bound
// and does not call it again meanwhile; the hang is held until the bound has been shown.
TEST(UiaBackend, AnApplicationThatStopsAnsweringCostsTheDetectionOneBound) {
  TFakeUiaDesktop desktop;
  TSimFault hang;
  hang.Call = TAutomationCall::FindAll;
  hang.Hang = true;
  desktop.Desktop().AddFault(hang);
  const auto start = std::chrono::steady_clock::now();
  const TDetection detection = Detect(desktop);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(detection.Found);
  EXPECT_EQ(detection.Passes, 1u);
  EXPECT_GE(took, std::chrono::milliseconds(TBoundedCalls::DefaultTimeoutMs - 100));
  EXPECT_LT(took, std::chrono::milliseconds(2 * TBoundedCalls::DefaultTimeoutMs + 500));
  // Its elements give nothing at once while it does not answer.
  const TElement login = desktop.Element("login", {TPropertyId::ProcessId});
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(login->GetCurrentPropertyValue(TPropertyId::Name), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(500));
  const auto counts = desktop.Session()->BoundedCalls().Counts();
  EXPECT_EQ(counts.TimedOut, 1u);
  EXPECT_GT(counts.Refused, 0u) << "the application's further calls were not made";
  EXPECT_EQ(desktop.Fake().Calls(TFakeCall::FindAll), 1u);
  desktop.Desktop().ReleaseHangs();
  // The call given up on returns now and lets go of what the fake handed out.
  EXPECT_TRUE(desktop.Session()->BoundedCalls().WaitUntilNoneGivenUp(30000));
}

TEST(UiaBackend, TheSessionWaitsForADeliveryUnderWayAndThenCallsNoHandler) {
  TFakeUiaDesktop desktop;
  struct TBlockingHandler final : IFocusChangedEventHandler {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Inside = false;
    bool Release = false;
    int Events = 0;
    void HandleFocusChangedEvent(const TElement&) noexcept override {
      std::unique_lock lock(Lock);
      ++Events;
      Inside = true;
      Changed.notify_all();
      Changed.wait(lock, [&] { return Release; });
    }
  };
  auto handler = std::make_shared<TBlockingHandler>();
  auto release = ScopeExit([&]() noexcept {
    std::lock_guard lock(handler->Lock);
    handler->Release = true;
    handler->Changed.notify_all();
  });
  ASSERT_TRUE(desktop.Session()->AddFocusChangedEventHandler({}, handler));
  desktop.Desktop().Focus("login");
  {
    std::unique_lock lock(handler->Lock);
    ASSERT_TRUE(handler->Changed.wait_for(lock, std::chrono::seconds(30), [&] { return handler->Inside; }));
  }
  EXPECT_TRUE(desktop.Session()->RemoveAllEventHandlers());
  EXPECT_FALSE(desktop.Session()->StopEventDelivery(100)) << "the delivery still runs";
  release.Release();
  {
    std::lock_guard lock(handler->Lock);
    handler->Release = true;
    handler->Changed.notify_all();
  }
  EXPECT_TRUE(desktop.Session()->StopEventDelivery(30000));
  desktop.Desktop().WaitForEvents();
  std::lock_guard lock(handler->Lock);
  EXPECT_EQ(handler->Events, 1);
}

}  // namespace
}  // namespace kw::metro::test
