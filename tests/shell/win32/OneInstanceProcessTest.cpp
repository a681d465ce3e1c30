// The single-instance guard across real processes: the helper program, which carries a
// version resource, plays the instances; the test watches the block and sends messages.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "OneInstanceBlock.h"
#include "OneInstanceHelperProtocol.h"
#include "shell/win32/OneInstance.h"
#include "support/TempFolder.h"
#include "support/win32/MessagePump.h"
#include "support/win32/TestProcess.h"
#include "support/win32/UniqueNames.h"
#include "util/TextConversion.h"

namespace kw::shell {
namespace {

namespace helper = test::one_instance_helper;

std::u16string BuiltHelper() { return kw::test::TestProgramPath(u"one_instance_helper.exe"); }

std::u16string BlockNameOf(const std::u16string& AProgram, const std::u16string& ASuffix) {
  return OneInstanceBlockName(AProgram, helper::kProductName, helper::kInternalName, ASuffix);
}

DWORD OwnerOf(HWND AWindow) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(AWindow, &pid);
  return pid;
}

bool IsGuardOf(HWND AWindow, const kw::test::TTestProcess& AProcess) {
  wchar_t name[16] = {};
  return ::IsWindow(AWindow) && OwnerOf(AWindow) == AProcess.Pid() &&
         ::GetClassNameW(AWindow, name, 16) > 0 &&
         SameText(reinterpret_cast<const char16_t*>(name), u"STATIC");
}

// One installed copy of the helper and the block its instances share.
class TInstallation {
 public:
  TInstallation(std::u16string AProgram, std::u16string ASuffix)
      : FProgram(std::move(AProgram)), FSuffix(std::move(ASuffix)), FBlock(BlockNameOf(FProgram, FSuffix)) {}

  const std::u16string& Program() const { return FProgram; }
  test::TOneInstanceBlock& Block() { return FBlock; }

  std::unique_ptr<kw::test::TTestProcess> Start(std::u16string_view AOptions = {},
                                                const std::u16string* AProgram = nullptr) {
    std::u16string arguments = u"run " + FSuffix;
    if (!AOptions.empty()) arguments += u" " + std::u16string(AOptions);
    return std::make_unique<kw::test::TTestProcess>(AProgram ? *AProgram : FProgram, arguments);
  }

  // Waits until AProcess has published its guard window in the block.
  HWND WaitUntilFirst(const kw::test::TTestProcess& AProcess) {
    HWND window = nullptr;
    kw::test::PumpMessagesUntil([&] {
      window = FBlock.Window();
      return IsGuardOf(window, AProcess) || !AProcess.IsRunning();
    });
    return IsGuardOf(window, AProcess) ? window : nullptr;
  }

  std::optional<uint32_t> Halt() {
    return kw::test::TTestProcess(FProgram, u"halt " + FSuffix).WaitForExit();
  }

 private:
  std::u16string FProgram;
  std::u16string FSuffix;
  test::TOneInstanceBlock FBlock;
};

class OneInstanceProcess : public testing::Test {
 protected:
  TInstallation FInstallation{BuiltHelper(), kw::test::UniqueObjectName(u"proc")};
};

TEST_F(OneInstanceProcess, ALaterStartActivatesTheFirstAndHaltEndsItThroughOnHalt) {
  const auto first = FInstallation.Start(u"--onactivate --onhalt");
  // The block is found under the name made from the version resource as built.
  const HWND guard = FInstallation.WaitUntilFirst(*first);
  ASSERT_NE(guard, nullptr);

  EXPECT_EQ(::SendMessageW(guard, UM_APPLICATION_ACTIVATE(), 0, 0), ActivateReply());
  EXPECT_EQ(FInstallation.Start()->WaitForExit(), helper::kSecondActivated);
  EXPECT_TRUE(first->IsRunning());

  EXPECT_EQ(FInstallation.Halt(), 0u);
  EXPECT_EQ(first->WaitForExit(), helper::kFirstEnded + 2 * 10 + 1);
  EXPECT_EQ(FInstallation.Block().Window(), nullptr);
}

TEST_F(OneInstanceProcess, HaltWithoutOnHaltEndsTheMessageLoopAndTheNextStartIsFirst) {
  const auto first = FInstallation.Start();
  ASSERT_NE(FInstallation.WaitUntilFirst(*first), nullptr);
  EXPECT_EQ(FInstallation.Halt(), 0u);
  EXPECT_EQ(first->WaitForExit(), helper::kFirstEnded);
  EXPECT_EQ(FInstallation.Block().Window(), nullptr);

  const auto next = FInstallation.Start(u"--onhalt");
  ASSERT_NE(FInstallation.WaitUntilFirst(*next), nullptr);
  EXPECT_EQ(FInstallation.Halt(), 0u);
  EXPECT_EQ(next->WaitForExit(), helper::kFirstEnded + 1);
}

HWND FindWindowOf(uint32_t APid, const wchar_t* AClass) {
  struct TSearch {
    uint32_t pid;
    const wchar_t* className;
    HWND found;
  } search{APid, AClass, nullptr};
  ::EnumWindows(
      [](HWND AWindow, LPARAM AData) -> BOOL {
        auto& s = *reinterpret_cast<TSearch*>(AData);
        wchar_t name[64] = {};
        ::GetClassNameW(AWindow, name, 64);
        if (OwnerOf(AWindow) == s.pid && ::lstrcmpW(name, s.className) == 0) {
          s.found = AWindow;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST_F(OneInstanceProcess, WithoutOnActivateTheApplicationWindowIsBroughtForward) {
  const auto first = FInstallation.Start(u"--appwindow --onhalt");
  ASSERT_NE(FInstallation.WaitUntilFirst(*first), nullptr);
  const HWND application = FindWindowOf(first->Pid(), helper::kAppWindowClass);
  ASSERT_NE(application, nullptr);
  ASSERT_TRUE(::IsIconic(application));

  EXPECT_EQ(FInstallation.Start()->WaitForExit(), helper::kSecondActivated);
  EXPECT_FALSE(::IsIconic(application));
  EXPECT_EQ(::GetForegroundWindow(), application);
  EXPECT_EQ(FInstallation.Halt(), 0u);
  EXPECT_EQ(first->WaitForExit(), helper::kFirstEnded + 1);
}

// This process plays a running instance whose window replies with FakeReply.
LRESULT FakeReply = 0;
LRESULT CALLBACK FakeInstanceProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  if (AMessage == UM_APPLICATION_ACTIVATE()) return FakeReply;
  return ::DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
}

TEST_F(OneInstanceProcess, OnlyTheAgreedReplyCountsAsAnActivation) {
  const unique_hwnd fake(::CreateWindowExW(0, L"STATIC", L" ", 0, 0, 0, 0, 0, nullptr, nullptr,
                                           ::GetModuleHandleW(nullptr), nullptr));
  ::SetWindowLongPtrW(fake.Get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FakeInstanceProc));
  FInstallation.Block().SetWindow(fake.Get());

  const std::pair<LRESULT, uint32_t> cases[] = {
      {ActivateReply(), helper::kSecondActivated},
      {0, helper::kSecondNotActivated},
      {static_cast<LRESULT>(UM_APPLICATION_ACTIVATE()), helper::kSecondNotActivated},
      {0x24A9, helper::kSecondNotActivated},
  };
  for (const auto& [reply, exitCode] : cases) {
    SCOPED_TRACE(reply);
    FakeReply = reply;
    // The helper's send waits for this thread to serve the window.
    EXPECT_EQ(FInstallation.Start()->WaitForExit(kw::test::kTestDeadlineMs, true), exitCode);
  }
  EXPECT_EQ(FInstallation.Block().Window(), fake.Get());
}

TEST_F(OneInstanceProcess, InstallationsInDifferentFoldersRunSideBySide) {
  kw::test::TTempFolder folder;
  folder.CreateSubfolder(u"One");
  folder.CreateSubfolder(u"Two");
  const std::u16string suffix = kw::test::UniqueObjectName(u"side");
  TInstallation one(folder.CopyFileIn(BuiltHelper(), u"One\\one_instance_helper.exe"), suffix);
  TInstallation two(folder.CopyFileIn(BuiltHelper(), u"Two\\one_instance_helper.exe"), suffix);

  const auto first = one.Start(u"--onactivate --onhalt");
  ASSERT_NE(one.WaitUntilFirst(*first), nullptr);
  const auto second = two.Start(u"--onactivate --onhalt");
  ASSERT_NE(two.WaitUntilFirst(*second), nullptr);
  EXPECT_TRUE(first->IsRunning());

  EXPECT_EQ(two.Halt(), 0u);
  EXPECT_EQ(second->WaitForExit(), helper::kFirstEnded + 1);
  EXPECT_TRUE(first->IsRunning());
  EXPECT_EQ(one.Halt(), 0u);
  EXPECT_EQ(first->WaitForExit(), helper::kFirstEnded + 1);
}

TEST_F(OneInstanceProcess, APathDifferingOnlyInLetterCaseIsTheSameInstallation) {
  kw::test::TTempFolder folder;
  folder.CreateSubfolder(u"Agent");
  TInstallation installation(folder.CopyFileIn(BuiltHelper(), u"Agent\\one_instance_helper.exe"),
                             kw::test::UniqueObjectName(u"case"));
  std::u16string shouted = installation.Program();
  for (char16_t& c : shouted) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  ASSERT_NE(shouted, installation.Program());

  const auto first = installation.Start(u"--onactivate --onhalt");
  ASSERT_NE(installation.WaitUntilFirst(*first), nullptr);
  EXPECT_EQ(installation.Start({}, &shouted)->WaitForExit(), helper::kSecondActivated);
  EXPECT_EQ(installation.Halt(), 0u);
  EXPECT_EQ(first->WaitForExit(), helper::kFirstEnded + 10 + 1);
}

TEST_F(OneInstanceProcess, SimultaneousStartsYieldExactlyOneFirstInstance) {
  constexpr int kStarts = 8;
  const std::u16string startName = kw::test::UniqueObjectName(u"kwStartGun");
  const unique_event start = unique_event::Create(TEventReset::Manual, startName);
  std::vector<std::unique_ptr<kw::test::TTestProcess>> processes;
  for (int i = 0; i < kStarts; ++i)
    processes.push_back(FInstallation.Start(u"--onactivate --onhalt --start-event " + startName));
  start.SetEvent();

  int later = 0;
  kw::test::TTestProcess* running = nullptr;
  kw::test::PumpMessagesUntil([&] {
    later = 0;
    running = nullptr;
    for (const auto& p : processes) {
      if (p->IsRunning()) {
        running = p.get();
      } else {
        ++later;
      }
    }
    return later >= kStarts - 1;
  });
  ASSERT_EQ(later, kStarts - 1);
  ASSERT_NE(running, nullptr);
  for (const auto& p : processes) {
    if (p.get() != running) {
      EXPECT_EQ(p->WaitForExit(0), helper::kSecondActivated);
    }
  }
  EXPECT_TRUE(IsGuardOf(FInstallation.Block().Window(), *running));

  EXPECT_EQ(FInstallation.Halt(), 0u);
  EXPECT_EQ(running->WaitForExit(), helper::kFirstEnded + 10 * (kStarts - 1) + 1);
}

}  // namespace
}  // namespace kw::shell
