#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TempFolder.h"
#include "support/win32/TestProcess.h"
#include "transport/TransportSystem.h"

namespace kw::test {

// kwcore.exe, the reference main process, run for a test: on a scenario the test gives,
// with the test's process as its agent, driven through its standard input and watched
// through its log. Every wait pumps the calling thread's messages, so that the test's
// transport window answers meanwhile, and has a deadline.
class TReferenceMainProcess {
 public:
  // Starts it from the folder of the running test program and waits until it has
  // published its transport window; the test fails when it does not. AProgram: the file
  // name of the copy to run, for a copy under another name. ALogPath: where its log goes,
  // to outlive it (by default it goes with the process's temporary folder).
  explicit TReferenceMainProcess(const nlohmann::json& AScenario,
                                 std::u16string_view AProgram = u"kwcore.exe",
                                 std::u16string_view ALogPath = {});
  // Asks it to stop, and ends it when it does not.
  ~TReferenceMainProcess();
  // Asks it to stop and waits for it: its exit code once it has ended (again on a later
  // call), nullopt when it did not end within the tests' deadline.
  std::optional<uint32_t> Quit();
  TReferenceMainProcess(const TReferenceMainProcess&) = delete;
  TReferenceMainProcess& operator=(const TReferenceMainProcess&) = delete;

  uint32_t Pid() const { return FProcess->Pid(); }
  // The folder of its scenario and its log, which it runs in and no other process does.
  const std::u16string& Folder() const { return FFolder.Path(); }
  // Its transport window, as its ready line gives it.
  HWND Window() const { return FWindow; }
  TTestProcess& Process() { return *FProcess; }

  // Runs one command and waits until it is done; returns the lines it logged meanwhile,
  // its "done" line last (empty when it was not done within ATimeoutMs).
  std::vector<nlohmann::json> Command(nlohmann::json ACommand, uint32_t ATimeoutMs = kTestDeadlineMs);
  // The first line no wait has returned yet for which AAccepts is true, once it is logged;
  // nullopt when none came within ATimeoutMs.
  std::optional<nlohmann::json> WaitFor(const std::function<bool(const nlohmann::json&)>& AAccepts,
                                        uint32_t ATimeoutMs = kTestDeadlineMs);
  // A line of that event.
  std::optional<nlohmann::json> WaitFor(std::string_view AEvent, uint32_t ATimeoutMs = kTestDeadlineMs);
  // Every line logged so far.
  std::vector<nlohmann::json> Lines();
  const std::u16string& LogPath() const { return FLogPath; }
  // "stats": its live section objects, clones and open handles.
  nlohmann::json Stats();

 private:
  void ReadNewLines();

  TTempFolder FFolder;
  std::u16string FLogPath;
  std::unique_ptr<TTestProcess> FProcess;
  HWND FWindow = nullptr;
  std::string FPartial;
  std::vector<nlohmann::json> FLines;
  std::vector<bool> FTaken;  // returned by a wait
  uint64_t FReadOffset = 0;
  int FNextID = 1;
};

// A message's entry in a logged property list, by name; null when absent.
const nlohmann::json* FindProperty(const nlohmann::json& AProperties, std::string_view AName);

// The send command that makes kwcore send a message of AMessage's class with all of its
// properties as AMessage has them, streams by their bytes. Text that JSON cannot hold (an
// unpaired surrogate) does not survive.
nlohmann::json SendCommandFor(const transport::TtsCustomMessage& AMessage);

}  // namespace kw::test
