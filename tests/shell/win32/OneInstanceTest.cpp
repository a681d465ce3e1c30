#include "shell/win32/OneInstance.h"

#include <gtest/gtest.h>

#include <thread>

#include "OneInstanceBlock.h"
#include "support/win32/MessagePump.h"
#include "support/win32/UniqueNames.h"
#include "util/FileLocations.h"
#include "util/ScopeExit.h"
#include "util/TextConversion.h"

namespace kw::shell {
namespace {

TEST(OneInstanceBlockName, IsOnePerExecutableWhateverTheLetterCase) {
  struct Case {
    std::u16string_view path, product, internal, suffix, expected;
  };
  const Case cases[] = {
      {u"C:\\Program Files\\Keyward\\TileAgent.exe", u"Keyward", u"TileAgent", u"",
       u"ThOneInstance:c:program fileskeywardtileagent.exekeywardtileagent"},
      {u"c:\\PROGRAM FILES\\KEYWARD\\TILEAGENT.EXE", u"Keyward", u"TileAgent", u"",
       u"ThOneInstance:c:program fileskeywardtileagent.exekeywardtileagent"},
      {u"C:\\Keyward\\TileAgent.exe", u"  Key ward \t", u" Tile\\Agent ", u"",
       u"ThOneInstance:c:keywardtileagent.exekey wardtileagent"},
      {u"C:\\Keyward\\TileAgent.exe", u"Keyward", u"TileAgent", u" Second",
       u"ThOneInstance:c:keywardtileagent.exekeywardtileagent second"},
      // No version resource: the path alone.
      {u"D:\\Ünïcode\\Agent.EXE", u"", u"", u"", u"ThOneInstance:d:ünïcodeagent.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.path)));
    EXPECT_EQ(OneInstanceBlockName(c.path, c.product, c.internal, c.suffix), c.expected);
  }
}

TEST(OneInstanceBlockName, OfAProgramWithoutVersionResourceIsItsPath) {
  const ThOneInstance guard(u"Suffix");
  std::u16string expected = LowerCase(ExecutablePath()) + u"suffix";
  std::erase(expected, u'\\');
  EXPECT_EQ(guard.BlockName(), u"ThOneInstance:" + expected);
}

// Two guards of one process play first and later instance: a send to a window of the
// same thread runs its window procedure at once.
class OneInstance : public testing::Test {
 protected:
  const std::u16string FSuffix = kw::test::UniqueObjectName(u"guard");
  ThOneInstance FFirst{FSuffix};
  test::TOneInstanceBlock FBlock{FFirst.BlockName()};
  int FActivations = 0;
  int FHalts = 0;

  void SetUp() override {
    ASSERT_TRUE(FBlock.IsOpen());
    FFirst.SetOnActivate(ThOneInstance::TNotifyEvent::Bind<&OneInstance::ehActivate>(this));
    FFirst.SetOnHalt(ThOneInstance::TNotifyEvent::Bind<&OneInstance::ehHalt>(this));
  }

 public:
  void ehActivate(ThOneInstance& ASender) {
    EXPECT_EQ(&ASender, &FFirst);
    ++FActivations;
  }
  void ehHalt(ThOneInstance&) { ++FHalts; }
  void ehFailingActivate(ThOneInstance&) { throw std::runtime_error("handler failed"); }
};

bool IsStaticWindow(HWND AWindow) {
  wchar_t name[32] = {};
  return ::GetClassNameW(AWindow, name, 32) > 0 &&
         SameText(reinterpret_cast<const char16_t*>(name), u"static");
}

TEST_F(OneInstance, TheFirstInstancePublishesItsGuardWindow) {
  EXPECT_FALSE(FFirst.Exists());
  EXPECT_FALSE(FFirst.Execute());
  ASSERT_NE(FFirst.Window(), nullptr);
  EXPECT_TRUE(IsStaticWindow(FFirst.Window()));
  EXPECT_FALSE(::IsWindowVisible(FFirst.Window()));
  EXPECT_EQ(FBlock.Window(), FFirst.Window());
  EXPECT_TRUE(FFirst.Exists());
  // Asking again changes nothing: this process is the first instance.
  EXPECT_FALSE(FFirst.Execute());
  EXPECT_EQ(FActivations, 0);
}

TEST_F(OneInstance, ALaterInstanceActivatesTheFirstAndHaltsIt) {
  ASSERT_FALSE(FFirst.Execute());
  ThOneInstance later(FSuffix);
  bool activated = false;
  EXPECT_TRUE(later.Execute(activated));
  EXPECT_TRUE(activated);
  EXPECT_EQ(FActivations, 1);
  EXPECT_EQ(later.Window(), nullptr);
  EXPECT_EQ(::SendMessageW(FFirst.Window(), UM_APPLICATION_ACTIVATE(), 0, 0),
            static_cast<LRESULT>(UM_APPLICATION_ACTIVATE() | 0x24A9));

  later.Halt();
  EXPECT_EQ(FHalts, 1);
  // Other messages reach the window's own procedure.
  EXPECT_EQ(::SendMessageW(FFirst.Window(), WM_GETTEXTLENGTH, 0, 0), 1);
}

TEST_F(OneInstance, HaltWithoutOnHaltEndsTheMessageLoop) {
  FFirst.SetOnHalt({});
  ASSERT_FALSE(FFirst.Execute());
  ThOneInstance(FSuffix).Halt();
  MSG message;
  ASSERT_TRUE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
}

TEST_F(OneInstance, HaltWithNobodyRunningSendsNothing) {
  ThOneInstance(FSuffix).Halt();
  MSG message;
  EXPECT_FALSE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(FBlock.Window(), nullptr);
}

TEST_F(OneInstance, AnEndedInstanceLeavesTheBlockToTheNextStart) {
  {
    ThOneInstance earlier(FSuffix);
    ASSERT_FALSE(earlier.Execute());
    EXPECT_EQ(FBlock.Window(), earlier.Window());
  }
  EXPECT_EQ(FBlock.Window(), nullptr);
  EXPECT_FALSE(FFirst.Execute());
  EXPECT_EQ(FBlock.Window(), FFirst.Window());
}

TEST_F(OneInstance, AStaleHandleIsIgnoredAndTakenOver) {
  const HINSTANCE module = ::GetModuleHandleW(nullptr);
  const HWND destroyed =
      ::CreateWindowExW(0, L"STATIC", L" ", 0, 0, 0, 0, 0, nullptr, nullptr, module, nullptr);
  ::DestroyWindow(destroyed);
  const unique_hwnd button(
      ::CreateWindowExW(0, L"BUTTON", L" ", 0, 0, 0, 0, 0, nullptr, nullptr, module, nullptr));
  // A class name that only begins with "STATIC": cut down to six characters it would pass.
  WNDCLASSW longerClass{};
  longerClass.lpfnWndProc = ::DefWindowProcW;
  longerClass.hInstance = module;
  longerClass.lpszClassName = L"STATICX";
  ASSERT_NE(::RegisterClassW(&longerClass), 0);
  // Declared before its windows, so that they are gone when the class is unregistered.
  const auto unregister = ScopeExit([module] { ::UnregisterClassW(L"STATICX", module); });
  const unique_hwnd longerName(
      ::CreateWindowExW(0, L"STATICX", L" ", 0, 0, 0, 0, 0, nullptr, nullptr, module, nullptr));
  ASSERT_TRUE(longerName);
  for (const HWND stale : {destroyed, button.Get(), longerName.Get(), WindowFromUInt32(0xFFFFFFFE)}) {
    SCOPED_TRACE(HandleToUInt32(stale));
    FBlock.SetWindow(stale);
    EXPECT_FALSE(FFirst.Exists());
    ThOneInstance next(FSuffix);
    EXPECT_FALSE(next.Execute());
    EXPECT_EQ(FBlock.Window(), next.Window());
  }
  EXPECT_EQ(FActivations, 0);
}

TEST_F(OneInstance, AnyLiveStaticWindowInTheBlockCountsAsARunningInstance) {
  const unique_hwnd other(::CreateWindowExW(0, L"Static", L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                                            ::GetModuleHandleW(nullptr), nullptr));
  FBlock.SetWindow(other.Get());
  bool activated = true;
  EXPECT_TRUE(FFirst.Execute(activated));
  // A plain STATIC window does not know the message and replies 0.
  EXPECT_FALSE(activated);
  EXPECT_EQ(FFirst.Window(), nullptr);
}

TEST_F(OneInstance, AnInstanceThatEndsClearsOnlyItsOwnClaim) {
  const unique_hwnd successor(::CreateWindowExW(0, L"STATIC", L" ", 0, 0, 0, 0, 0, nullptr, nullptr,
                                                ::GetModuleHandleW(nullptr), nullptr));
  {
    ThOneInstance ending(FSuffix);
    ASSERT_FALSE(ending.Execute());
    // Another process took the block over meanwhile (it found the handle stale).
    FBlock.SetWindow(successor.Get());
  }
  EXPECT_EQ(FBlock.Window(), successor.Get());
}

TEST_F(OneInstance, AFailingEventHandlerStillAcknowledgesTheActivation) {
  FFirst.SetOnActivate(ThOneInstance::TNotifyEvent::Bind<&OneInstance::ehFailingActivate>(this));
  ASSERT_FALSE(FFirst.Execute());
  bool activated = false;
  EXPECT_TRUE(ThOneInstance(FSuffix).Execute(activated));
  EXPECT_TRUE(activated);
}

TEST_F(OneInstance, AHaltedInstanceGivesTheBlockUpAtOnce) {
  ASSERT_FALSE(FFirst.Execute());
  ThOneInstance(FSuffix).Halt();
  EXPECT_EQ(FHalts, 1);
  EXPECT_EQ(FBlock.Window(), nullptr);
  // While it ends it no longer acknowledges, and the next start becomes the first instance.
  EXPECT_EQ(::SendMessageW(FFirst.Window(), UM_APPLICATION_ACTIVATE(), 0, 0), 0);
  ThOneInstance next(FSuffix);
  EXPECT_FALSE(next.Execute());
  EXPECT_EQ(FBlock.Window(), next.Window());
  EXPECT_EQ(FActivations, 0);
}

TEST_F(OneInstance, AStartWhileTheFirstInstanceShutsDownBecomesFirst) {
  // The first instance lives on a thread that has left its message loop and goes once a
  // start is waiting for its answer, as a process does while it finishes.
  const unique_event claimed = unique_event::Create(TEventReset::Manual);
  std::thread ending([&] {
    ThOneInstance first(FSuffix);
    ASSERT_FALSE(first.Execute());
    claimed.SetEvent();
    const DWORD deadline = ::GetTickCount() + kw::test::kTestDeadlineMs;
    while (!(::GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE) && ::GetTickCount() < deadline)
      ::SwitchToThread();
  });
  ASSERT_TRUE(claimed.Wait(kw::test::kTestDeadlineMs));
  bool activated = true;
  const bool otherRuns = FFirst.Execute(activated);
  ending.join();
  EXPECT_FALSE(otherRuns);
  EXPECT_EQ(FBlock.Window(), FFirst.Window());
}

}  // namespace
}  // namespace kw::shell
