// TileAgent.exe under Wine as a user meets it: how long from its start until it watches the
// desktop, what it holds and spends while nothing happens, and how soon the main process
// hears of a form once the focus reaches its password box. Beside the first two, the same
// for a bare Win32 program: the test sign-in application, started until its window shows,
// and idle.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "AgentScene.h"
#include "CoreLog.h"
#include "PropertyJson.h"
#include "TimingFigures.h"
#include "support/TempFolder.h"
#include "support/win32/LinuxProcess.h"

namespace {

using namespace kw;
using kwcore::TCoreLog;
using nlohmann::json;
using timing::Report;
using timing::TFigures;

constexpr int Starts = 5;
constexpr int Detections = 20;
constexpr DWORD IdleMs = 10000;

// Polls without pumping so that the figure carries no pump interval; 1 ms at a time.
bool PollUntil(const std::function<bool()>& ADone, DWORD ATimeoutMs = 30000) {
  const ULONGLONG deadline = ::GetTickCount64() + ATimeoutMs;
  while (!ADone()) {
    if (::GetTickCount64() >= deadline) return false;
    ::Sleep(1);
  }
  return true;
}

// Wine reports neither the private memory nor the CPU time of another process: both are
// read from Linux's /proc, for the Linux process that runs the Windows process, found by the
// folder the program started it in (LinuxProcess.h).

// The sum of every "AField: N kB" line of a /proc file.
double FieldKb(const std::string& AText, const std::string& AField) {
  double total = 0;
  for (size_t at = AText.find(AField + ":"); at != std::string::npos; at = AText.find(AField + ":", at + 1)) {
    total += std::strtod(AText.c_str() + at + AField.size() + 1, nullptr);
  }
  return total;
}

// CPU time in milliseconds and voluntary context switches (wake-ups) of each thread, by its
// Linux thread identifier; empty when the process has gone.
struct TThreadCounts {
  double Ms = 0;
  double WakeUps = 0;
};
using TCounts = std::map<std::wstring, TThreadCounts>;

TCounts CountsOf(const std::wstring& AFolder) {
  TCounts counts;
  WIN32_FIND_DATAW entry;
  const HANDLE search = ::FindFirstFileW((AFolder + L"\\task\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return counts;
  do {
    if (!std::iswdigit(entry.cFileName[0])) continue;
    const std::wstring task = AFolder + L"\\task\\" + entry.cFileName;
    const std::string schedstat = e2e::ReadWholeFile((task + L"\\schedstat").c_str());
    const std::string status = e2e::ReadWholeFile((task + L"\\status").c_str());
    const size_t at = status.find("\nvoluntary_ctxt_switches:");
    // A thread that ended between the listing and the reads is left out.
    if (schedstat.empty() || at == std::string::npos) continue;
    counts[entry.cFileName] = {std::strtod(schedstat.c_str(), nullptr) / 1e6,
                               std::strtod(status.c_str() + at + 26, nullptr)};
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  return counts;
}

// One process measured while idle: found, counted before and after; every figure that
// cannot be its own is refused with the reason.
struct TIdleProcess {
  const char* Name;
  test::TTestProcess* Process;
  std::optional<uint32_t> LinuxPid;
  TCounts Before;

  std::wstring Folder() const {
    return reinterpret_cast<const wchar_t*>(test::LinuxProcFolder(*LinuxPid).c_str());
  }
};

void ReportIdle(const TIdleProcess& AProcess, DWORD AIdleMs) {
  std::printf("  %-24s ", AProcess.Name);
  if (!AProcess.LinuxPid) {
    std::printf("not measured: no Linux process, or more than one, works in the folder it was started in\n");
    return;
  }
  const TCounts after = CountsOf(AProcess.Folder());
  const std::string memory = e2e::ReadWholeFile((AProcess.Folder() + L"\\smaps_rollup").c_str());
  if (!AProcess.Process->IsRunning() || after.empty() || memory.empty()) {
    std::printf("not measured: it ended while it was measured\n");
    return;
  }
  // A thread that ends takes its counts along; one that starts counts from nothing.
  TThreadCounts spent;
  for (const auto& [thread, before] : AProcess.Before) {
    const auto now = after.find(thread);
    if (now == after.end()) {
      std::printf("not measured: a thread ended while it was measured (Linux process %u)\n",
                  *AProcess.LinuxPid);
      return;
    }
    spent.Ms += now->second.Ms - before.Ms;
    spent.WakeUps += now->second.WakeUps - before.WakeUps;
  }
  for (const auto& [thread, now] : after) {
    if (AProcess.Before.count(thread) == 0) {
      spent.Ms += now.Ms;
      spent.WakeUps += now.WakeUps;
    }
  }
  std::printf(
      "%6.2f ms of CPU in %lu s  %5.1f wake-ups a second  private %5.2f MB (anonymous %5.2f MB)  "
      "resident %5.1f MB  (Windows process %u, Linux process %u)\n",
      spent.Ms, AIdleMs / 1000, spent.WakeUps * 1000 / AIdleMs,
      (FieldKb(memory, "Private_Clean") + FieldKb(memory, "Private_Dirty")) / 1024,
      FieldKb(memory, "Anonymous") / 1024, FieldKb(memory, "Rss") / 1024, AProcess.Process->Pid(),
      *AProcess.LinuxPid);
}

}  // namespace

int main() {
  test::TTempFolder logs;
  test::TReferenceMainProcess core(json{{"traceConfiguration", {{"logsPath", kwcore::ToUtf8(logs.Path())}}}});
  const e2e::TAgentLog agentLog(logs.PathOf(u"taLog.log"));
  const std::u16string ready = u"TTileAgent: watching the desktop";

  TFigures bareStart;
  for (int i = 0; i < Starts; ++i) {
    const double start = TCoreLog::Now();
    metro::test::TSignInAppProcess app;
    bareStart.Add(TCoreLog::Now() - start);
  }
  TFigures agentStart;
  // Each start in this folder, which no other process works in.
  test::TTempFolder agentFolder;
  std::unique_ptr<e2e::TAgentProcess> agent;
  for (int i = 0; i < Starts; ++i) {
    agent.reset();
    // Each start writes its log anew.
    ::DeleteFileW(reinterpret_cast<const wchar_t*>(logs.PathOf(u"taLog.log").c_str()));
    const double start = TCoreLog::Now();
    agent = std::make_unique<e2e::TAgentProcess>(u"", agentFolder.Path());
    if (!PollUntil([&] { return agentLog.Count(ready) > 0; })) {
      std::printf("TileAgent.exe did not get ready\n");
      return 1;
    }
    agentStart.Add(TCoreLog::Now() - start);
  }
  core.Command({{"command", "agent"}, {"pid", agent->Pid()}});
  std::printf("Under Wine, optimised build\n\n");
  Report("start until the sign-in application's window shows", bareStart, "ms");
  Report("start until TileAgent.exe watches the desktop", agentStart, "ms");

  {
    test::TTempFolder appFolder;
    metro::test::TSignInAppProcess idleApp(u"plain", appFolder.Path());
    ::Sleep(2000);
    std::vector<TIdleProcess> processes = {
        {"TileAgent.exe", &agent->Process(), test::LinuxProcessIn(agentFolder.Path(), "TileAgent.exe"), {}},
        {"the sign-in application",
         &idleApp.Process(),
         test::LinuxProcessIn(appFolder.Path(), "signin_app.exe"),
         {}},
        {"kwcore.exe", &core.Process(), test::LinuxProcessIn(core.Folder(), "kwcore.exe"), {}}};
    for (TIdleProcess& process : processes) {
      if (process.LinuxPid) process.Before = CountsOf(process.Folder());
    }
    ::Sleep(IdleMs);
    std::printf("\nIdle for %lu s (Linux's counts for the Linux process that runs each):\n", IdleMs / 1000);
    for (const TIdleProcess& process : processes) ReportIdle(process, IdleMs);
  }

  // The agent reports a form twice as the focus reaches its password box: password selected,
  // then detected; both times are taken from the main process's log.
  TFigures selected, detected;
  for (int i = 0; i < Detections; ++i) {
    metro::test::TSignInAppProcess app;
    ::Sleep(300);  // the window's creation events have passed
    const double start = TCoreLog::Now();
    app.Focus(signin::IdPassword);
    for (TFigures* figures : {&selected, &detected}) {
      const auto received = core.WaitFor([](const json& ALine) {
        return ALine.value("event", "") == "received" && ALine.value("class", "") == "TkwmTryToFillAccountInfo";
      });
      if (!received) {
        std::printf("the main process heard of no form\n");
        return 1;
      }
      figures->Add(received->value("time", 0.0) - start);
    }
    app.Close();
  }
  std::printf("\nFrom the focus change to the main process's log:\n");
  Report("  TkwmTryToFillAccountInfo, password selected", selected, "ms");
  Report("  TkwmTryToFillAccountInfo, form detected", detected, "ms");
  return 0;
}
