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
#include <memory>
#include <vector>

#include "AgentScene.h"
#include "CoreLog.h"
#include "PropertyJson.h"
#include "support/TempFolder.h"

namespace {

using namespace kw;
using kwcore::TCoreLog;
using nlohmann::json;

constexpr int Starts = 5;
constexpr int Detections = 20;
constexpr DWORD IdleMs = 10000;

struct TFigures {
  std::vector<double> Values;
  void Add(double AValue) { Values.push_back(AValue); }
  double Median() const {
    std::vector<double> sorted = Values;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[sorted.size() / 2];
  }
  double Max() const { return Values.empty() ? 0 : *std::max_element(Values.begin(), Values.end()); }
};

void Report(const char* AWhat, const TFigures& AFigures, const char* AUnit) {
  std::printf("%-58s median %6.1f %s   max %6.1f %s   (%zu runs:", AWhat, AFigures.Median(), AUnit,
              AFigures.Max(), AUnit, AFigures.Values.size());
  for (const double value : AFigures.Values) std::printf(" %.0f", value);
  std::printf(")\n");
}

// Polls without pumping so that the figure carries no pump interval; 1 ms at a time.
bool PollUntil(const std::function<bool()>& ADone, DWORD ATimeoutMs = 30000) {
  const ULONGLONG deadline = ::GetTickCount64() + ATimeoutMs;
  while (!ADone()) {
    if (::GetTickCount64() >= deadline) return false;
    ::Sleep(1);
  }
  return true;
}

// Under Wine each Windows process is a Linux process, and Wine reports neither the private
// memory nor the CPU time of another process: both are read from Linux's /proc, which Wine
// shows under drive Z:.
//
// The /proc folder of the Linux process whose command line names AImage; empty when none does.
std::wstring LinuxProcessOf(const std::string& AImage) {
  WIN32_FIND_DATAW entry;
  const HANDLE search = ::FindFirstFileW(L"Z:\\proc\\*", &entry);
  if (search == INVALID_HANDLE_VALUE) return {};
  std::wstring found;
  do {
    if (!std::iswdigit(entry.cFileName[0])) continue;
    const std::wstring folder = std::wstring(L"Z:\\proc\\") + entry.cFileName;
    if (e2e::ReadWholeFile((folder + L"\\cmdline").c_str()).find(AImage) != std::string::npos) found = folder;
  } while (found.empty() && ::FindNextFileW(search, &entry));
  ::FindClose(search);
  return found;
}

// The sum of every "AField: N kB" line of a /proc file.
double FieldKb(const std::string& AText, const std::string& AField) {
  double total = 0;
  for (size_t at = AText.find(AField + ":"); at != std::string::npos; at = AText.find(AField + ":", at + 1)) {
    total += std::strtod(AText.c_str() + at + AField.size() + 1, nullptr);
  }
  return total;
}

// CPU time in milliseconds and voluntary context switches (wake-ups) of every thread.
struct TCpu {
  double Ms = 0;
  double WakeUps = 0;
};
TCpu CpuOf(const std::wstring& AFolder) {
  TCpu cpu;
  WIN32_FIND_DATAW entry;
  const HANDLE search = ::FindFirstFileW((AFolder + L"\\task\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return cpu;
  do {
    if (!std::iswdigit(entry.cFileName[0])) continue;
    const std::wstring task = AFolder + L"\\task\\" + entry.cFileName;
    cpu.Ms += std::strtod(e2e::ReadWholeFile((task + L"\\schedstat").c_str()).c_str(), nullptr) / 1e6;
    const std::string status = e2e::ReadWholeFile((task + L"\\status").c_str());
    const size_t at = status.find("\nvoluntary_ctxt_switches:");
    if (at != std::string::npos) cpu.WakeUps += std::strtod(status.c_str() + at + 26, nullptr);
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  return cpu;
}

struct TIdleProcess {
  const char* Name;
  std::wstring Folder;
  TCpu Before;
};

void ReportIdle(TIdleProcess& AProcess) {
  const TCpu after = CpuOf(AProcess.Folder);
  const std::string memory = e2e::ReadWholeFile((AProcess.Folder + L"\\smaps_rollup").c_str());
  std::printf("  %-26s CPU %6.2f ms  wake-ups %5.0f   private %6.2f MB (anonymous %6.2f MB)   resident %6.2f MB\n",
              AProcess.Name, after.Ms - AProcess.Before.Ms, after.WakeUps - AProcess.Before.WakeUps,
              (FieldKb(memory, "Private_Clean") + FieldKb(memory, "Private_Dirty")) / 1024,
              FieldKb(memory, "Anonymous") / 1024, FieldKb(memory, "Rss") / 1024);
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
  std::unique_ptr<e2e::TAgentProcess> agent;
  for (int i = 0; i < Starts; ++i) {
    agent.reset();
    // Each start writes its log anew.
    ::DeleteFileW(reinterpret_cast<const wchar_t*>(logs.PathOf(u"taLog.log").c_str()));
    const double start = TCoreLog::Now();
    agent = std::make_unique<e2e::TAgentProcess>();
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
    metro::test::TSignInAppProcess idleApp;
    ::Sleep(2000);
    std::vector<TIdleProcess> processes = {{"TileAgent.exe", LinuxProcessOf("TileAgent.exe"), {}},
                                           {"the sign-in application", LinuxProcessOf("signin_app.exe"), {}},
                                           {"kwcore.exe", LinuxProcessOf("kwcore.exe"), {}}};
    for (TIdleProcess& process : processes) process.Before = CpuOf(process.Folder);
    ::Sleep(IdleMs);
    std::printf("\nIdle for %lu s:\n", IdleMs / 1000);
    for (TIdleProcess& process : processes) ReportIdle(process);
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
