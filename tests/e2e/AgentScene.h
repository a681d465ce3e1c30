#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "metro/win32/SignInAppProcess.h"
#include "support/TempFolder.h"
#include "support/win32/ReferenceMainProcess.h"
#include "support/win32/TestProcess.h"
#include "support/win32/WholeFile.h"

// The system as it runs on a user's machine, each part a process of its own: kwcore.exe, the
// reference main process, which names the agent's logs folder; TileAgent.exe; and the test
// sign-in application. Every wait has a deadline, and every process is ended when the scene
// goes, whatever happened.
namespace kw::e2e {

// The agent's log, taLog.log, read while the agent writes it.
class TAgentLog {
 public:
  explicit TAgentLog(std::u16string APath) : FPath(std::move(APath)) {}

  // Every line written so far, without its time stamp and source.
  std::vector<std::u16string> Messages() const;
  // The whole file as it is now, as text.
  std::u16string Text() const;
  // Waits until a line's message is AMessage; false at the deadline.
  bool WaitFor(std::u16string_view AMessage, uint32_t ATimeoutMs = kw::test::kTestDeadlineMs) const;
  size_t Count(std::u16string_view AMessage) const;

 private:
  std::u16string FPath;
};

// TileAgent.exe as the tests run it: built beside them, started without arguments or with
// the given ones, in AFolder when given.
class TAgentProcess {
 public:
  explicit TAgentProcess(std::u16string_view AArguments = {}, std::u16string_view AFolder = {});
  // Halts it as a user would (a halting process of its own is ended instead), and checks
  // that it ended with exit code 0.
  ~TAgentProcess();
  TAgentProcess(const TAgentProcess&) = delete;
  TAgentProcess& operator=(const TAgentProcess&) = delete;

  static std::u16string ProgramPath();
  // The block the single-instance guard of ProgramPath() publishes its window in.
  static std::u16string OneInstanceBlockName();

  kw::test::TTestProcess& Process() { return FProcess; }
  uint32_t Pid() const { return FProcess.Pid(); }

 private:
  const bool FHalting;
  kw::test::TTestProcess FProcess;
};

// Runs TileAgent.exe /halt and returns its exit code once it has ended.
std::optional<uint32_t> RunHalt();

class TAgentScene {
 public:
  // Starts kwcore.exe, then the agent, and waits until the agent watches the desktop; the
  // sign-in applications only when asked. With ALogsFolder, both logs go there (taLog.log and
  // kwcore.log, the last run's replaced) and outlive the scene; else to a temporary folder.
  // AScenario is what else kwcore.exe's scenario holds (its store, its loop).
  explicit TAgentScene(std::u16string_view ALogsFolder = {},
                       nlohmann::json AScenario = nlohmann::json::object());
  // End, if it has not run.
  ~TAgentScene();
  // Ends every process and checks each one's exit code: the sign-in applications closed (or,
  // when a test killed one, as killed), the agent halted, kwcore.exe asked to quit. True when
  // each ended as it should; a test failure for each one that did not.
  bool End();

  kw::test::TReferenceMainProcess& MainProcess() { return *FMainProcess; }
  TAgentProcess& Agent() { return *FAgent; }
  const TAgentLog& AgentLog() const { return FAgentLog; }
  const std::u16string& LogsFolder() const { return FLogsFolder; }

  // Halts the agent (checking its exit code) and starts a new one, ready as the first was.
  void RestartAgent();

  // Each call starts another sign-in application; SignInApp is the first.
  metro::test::TSignInAppProcess& StartSignInApp();
  metro::test::TSignInAppProcess& SignInApp() { return *FSignInApps.front(); }

  // The next TkwmTryToFillAccountInfo (or other class) the main process received.
  std::optional<nlohmann::json> WaitForReceived(std::string_view AClass);
  // Focuses the sign-in application's password box (the first's when none is named) and
  // takes the two reports it gives: password selected, then detected. Returns the form's
  // identifier; empty when they did not come as they should.
  std::u16string DetectForm();
  std::u16string DetectForm(metro::test::TSignInAppProcess& AApplication);
  // Has the main process send the agent a choose-login command for the form AID, with an
  // account of ALink whose one login is named by its LoginID, so that the agent fills it
  // without asking when the command answers a report of the form; waits until the agent's
  // pass has carried the fill out (the pass also registers what forms detected before still
  // need), or the agent has taken the command for no answer. Returns whether the fill wrote
  // into the form.
  bool Fill(std::u16string_view AID, std::u16string_view ALink, std::u16string_view ALogin,
            std::u16string_view APassword);
  // Sends that command without waiting for the agent.
  void SendFill(std::u16string_view AID, std::u16string_view ALink, std::u16string_view ALogin,
                std::u16string_view APassword);

 private:
  kw::test::TTempFolder FLogs;
  std::u16string FLogsFolder;
  std::unique_ptr<kw::test::TReferenceMainProcess> FMainProcess;
  TAgentLog FAgentLog;
  std::unique_ptr<TAgentProcess> FAgent;
  std::vector<std::unique_ptr<metro::test::TSignInAppProcess>> FSignInApps;
};

using kw::test::ReadWholeFile;

// A property's value in a logged property list; null when absent.
const nlohmann::json* PropertyValue(const nlohmann::json& AReceived, std::string_view AName);

}  // namespace kw::e2e
