// The lookup of the Linux process that runs a Windows process, which the timing program
// reads Linux's figures from, while a second copy of the scene runs: every program twice
// under its name, as another checkout's tests or a second scene would have them.
#include <gtest/gtest.h>

#include <set>

#include "AgentScene.h"
#include "PropertyJson.h"
#include "support/win32/LinuxProcess.h"
#include "support/win32/MessagePump.h"
#include "support/win32/UniqueNames.h"
#include "util/TextConversion.h"

namespace kw::e2e {
namespace {

using nlohmann::json;

std::string CommandLineOf(uint32_t ALinuxPid) {
  const std::u16string path = test::LinuxProcFolder(ALinuxPid) + u"\\cmdline";
  return ReadWholeFile(reinterpret_cast<const wchar_t*>(path.c_str()));
}

// The three programs of one scene, each started in a folder of its own; the second scene's
// kwcore.exe keeps a caption-button record of its own and its agent is a copy elsewhere, so
// that its single-instance guard lets it run beside the first.
struct TSceneProcesses {
  explicit TSceneProcesses(bool ASecond)
      : Core(ASecond ? json::object(
                           {{"captionButtonSection", kwcore::ToUtf8(test::UniqueObjectName(u"KwCaption"))}})
                     : json::object()),
        Agent(ASecond ? AgentCopy.CopyFileIn(TAgentProcess::ProgramPath(), u"TileAgent.exe")
                      : TAgentProcess::ProgramPath(),
              u"", test::TTestProcess::TInput::Inherited, AgentFolder.Path()),
        App(u"plain", AppFolder.Path()) {}

  test::TTempFolder AgentCopy, AgentFolder, AppFolder;
  test::TReferenceMainProcess Core;
  test::TTestProcess Agent;
  metro::test::TSignInAppProcess App;
};

struct TFound {
  const char* Name;
  test::TTestProcess* Process;
  std::u16string Folder;
  std::optional<uint32_t> LinuxPid;
};

std::vector<TFound> Lookup(TSceneProcesses& AScene) {
  std::vector<TFound> found = {
      {"kwcore.exe", &AScene.Core.Process(), AScene.Core.Folder(), {}},
      {"TileAgent.exe", &AScene.Agent, AScene.AgentFolder.Path(), {}},
      {"signin_app.exe", &AScene.App.Process(), AScene.AppFolder.Path(), {}},
  };
  for (TFound& process : found) process.LinuxPid = test::LinuxProcessIn(process.Folder, process.Name);
  return found;
}

TEST(LinuxProcessLookup, FindsEachProcessOfTwoScenesAndNoneOnceItHasEnded) {
  TSceneProcesses first(false), second(true);
  const std::vector<TFound> firsts = Lookup(first), seconds = Lookup(second);

  std::set<uint32_t> distinct;
  for (const std::vector<TFound>* scene : {&firsts, &seconds}) {
    for (const TFound& process : *scene) {
      SCOPED_TRACE(process.Name);
      ASSERT_TRUE(process.LinuxPid) << "no Linux process of its own found";
      distinct.insert(*process.LinuxPid);
      EXPECT_NE(CommandLineOf(*process.LinuxPid).find(process.Name), std::string::npos);
    }
  }
  EXPECT_EQ(distinct.size(), 6u) << "two processes were taken for one";
  // kwcore.exe's command line names its own folder's scenario: that much Linux tells apart.
  for (const std::vector<TFound>* scene : {&firsts, &seconds}) {
    const TFound& core = scene->front();
    EXPECT_NE(CommandLineOf(*core.LinuxPid).find(kwcore::ToUtf8(core.Folder)), std::string::npos);
  }

  // Ending each of the first scene's processes ends the Linux process found for it, and not
  // the one found for its namesake in the second scene.
  for (size_t i = firsts.size(); i-- > 0;) {
    const TFound& ended = firsts[i];
    const TFound& namesake = seconds[i];
    SCOPED_TRACE(ended.Name);
    ended.Process->Terminate();
    EXPECT_TRUE(test::PumpMessagesUntil([&] { return CommandLineOf(*ended.LinuxPid).empty(); }))
        << "Linux process " << *ended.LinuxPid << " outlived the Windows process";
    EXPECT_NE(CommandLineOf(*namesake.LinuxPid).find(namesake.Name), std::string::npos);
    EXPECT_FALSE(test::LinuxProcessIn(ended.Folder, ended.Name)) << "a process was found where none works";
  }
}

TEST(LinuxProcessLookup, RefusesAFolderThatTwoProcessesWorkIn) {
  test::TTempFolder shared;
  metro::test::TSignInAppProcess one(u"plain", shared.Path()), other(u"plain", shared.Path());
  EXPECT_FALSE(test::LinuxProcessIn(shared.Path(), "signin_app.exe"));
  // Alone in it, the one left is found.
  other.Kill();
  EXPECT_TRUE(test::PumpMessagesUntil(
      [&] { return test::LinuxProcessIn(shared.Path(), "signin_app.exe").has_value(); }));
}

}  // namespace
}  // namespace kw::e2e
