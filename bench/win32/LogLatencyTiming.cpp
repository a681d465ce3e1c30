// How soon the main process hears of a form with the agent's log switched off through the
// main process's trace configuration, as the main process runs the agent when nobody is
// debugging, and with the log on, side by side in one run: blocks of runs alternate between
// the two, so that both meet the same disk. With the log on, the agent's own time stamps
// show where the time goes: from the focus change to its first line, while it writes its
// lines, and from its last line until the main process hears of the form.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "AgentScene.h"
#include "CoreLog.h"
#include "PropertyJson.h"
#include "TimingFigures.h"
#include "support/TempFolder.h"

namespace {

using namespace kw;
using kw::timing::Report;
using kw::timing::TFigures;
using kwcore::TCoreLog;
using nlohmann::json;

constexpr int Runs = 20;
constexpr int RunsPerBlock = 5;
constexpr double DayMs = 86400000.0;

// The main process's scenario: the agent's logs folder, and its log listener on or off.
json Scenario(const std::u16string& ALogs, bool ALogOn) {
  return {{"traceConfiguration",
           {{"logsPath", kwcore::ToUtf8(ALogs)},
            {"listeners", json::array({{{"name", "TAFileListener"}, {"enabled", ALogOn}}})}}}};
}

// The local time of day in milliseconds, as the agent stamps its lines, less the
// performance counter's milliseconds, in which the main process logs: adding it to a time of
// the main process's clock gives the log's.
double LogClockOffset() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  const double local = ((now.wHour * 60.0 + now.wMinute) * 60.0 + now.wSecond) * 1000.0 + now.wMilliseconds;
  return local - TCoreLog::Now();
}

// The lines of the agent's log, each with its time of day in milliseconds.
struct TLine {
  double TimeOfDay;
  std::u16string Text;
};
std::vector<TLine> LogLines(const e2e::TAgentLog& ALog) {
  std::vector<TLine> lines;
  const std::u16string text = ALog.Text();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string line = text.substr(start, end - start);
    start = end + 2;
    // "dd.mm.yyyy hh:nn:ss.zzz ..."
    if (line.size() < 23) continue;
    const auto number = [&](size_t AAt, size_t ALength) {
      double value = 0;
      for (size_t i = AAt; i < AAt + ALength; ++i) value = value * 10 + (line[i] - u'0');
      return value;
    };
    lines.push_back(
        {((number(11, 2) * 60 + number(14, 2)) * 60 + number(17, 2)) * 1000 + number(20, 3), line});
  }
  return lines;
}

// A's time in the log's clock minus B's, across midnight.
double Between(double ALater, double AEarlier) {
  double span = ALater - AEarlier;
  if (span < -DayMs / 2) span += DayMs;
  return span;
}

struct TMode {
  const char* Name;
  bool LogOn;
  TFigures Selected, Detected;
  // With the log on: lines written until the main process heard of the form, and the
  // spans between the focus change, the first and last of them, and the hearing.
  TFigures Lines, FirstLine, Writing, AfterLastLine;
};

std::optional<json> WaitForReport(test::TReferenceMainProcess& ACore, uint32_t ATimeoutMs) {
  return ACore.WaitFor(
      [](const json& ALine) {
        return ALine.value("event", "") == "received" &&
               ALine.value("class", "") == "TkwmTryToFillAccountInfo";
      },
      ATimeoutMs);
}

// One detection: the focus reaches the password box, and the main process hears of the form
// twice. False when it did not.
bool Detect(test::TReferenceMainProcess& ACore, const e2e::TAgentLog& ALog, TMode* AMode,
            uint32_t ATimeoutMs) {
  metro::test::TSignInAppProcess app;
  ::Sleep(300);  // the window's creation events have passed
  const size_t linesBefore = AMode && AMode->LogOn ? LogLines(ALog).size() : 0;
  const double offset = LogClockOffset();
  const double start = TCoreLog::Now();
  app.Focus(signin::IdPassword);
  const auto selected = WaitForReport(ACore, ATimeoutMs);
  const auto detected = selected ? WaitForReport(ACore, ATimeoutMs) : std::nullopt;
  if (!detected) return false;
  if (!AMode) {
    app.Close();
    return true;
  }
  const double heard = detected->value("time", 0.0);
  AMode->Selected.Add(selected->value("time", 0.0) - start);
  AMode->Detected.Add(heard - start);
  if (AMode->LogOn) {
    const std::vector<TLine> lines = LogLines(ALog);
    // The log's stamps have whole milliseconds: a line of the same millisecond came before.
    const double heardInLog = std::floor(heard + offset);
    std::vector<double> times;
    for (size_t i = linesBefore; i < lines.size(); ++i) {
      if (Between(lines[i].TimeOfDay, heardInLog) <= 0) times.push_back(lines[i].TimeOfDay);
    }
    AMode->Lines.Add(static_cast<double>(times.size()));
    if (!times.empty()) {
      AMode->FirstLine.Add(Between(times.front(), start + offset));
      AMode->Writing.Add(Between(times.back(), times.front()));
      AMode->AfterLastLine.Add(Between(heard + offset, times.back()));
    }
  }
  app.Close();
  return true;
}

}  // namespace

int main() {
  TMode modes[] = {{"log off", false, {}, {}, {}, {}, {}, {}}, {"log on", true, {}, {}, {}, {}, {}, {}}};
  for (int block = 0; block < Runs / RunsPerBlock; ++block) {
    for (TMode& mode : modes) {
      test::TTempFolder logs;
      test::TReferenceMainProcess core(Scenario(logs.Path(), mode.LogOn));
      const e2e::TAgentLog agentLog(logs.PathOf(u"taLog.log"));
      e2e::TAgentProcess agent;
      core.Command({{"command", "agent"}, {"pid", agent.Pid()}});
      // The agent watches the desktop once a detection gets through: the first one, which
      // also loads what the agent loads on first use, is not counted.
      if (!Detect(core, agentLog, nullptr, 30000)) {
        std::printf("TileAgent.exe (%s) reported no form\n", mode.Name);
        return 1;
      }
      for (int run = 0; run < RunsPerBlock; ++run) {
        if (!Detect(core, agentLog, &mode, 10000)) {
          std::printf("the main process heard of no form (%s)\n", mode.Name);
          return 1;
        }
      }
      const bool logWritten =
          ::GetFileAttributesW(reinterpret_cast<const wchar_t*>(logs.PathOf(u"taLog.log").c_str())) !=
          INVALID_FILE_ATTRIBUTES;
      if (logWritten != mode.LogOn) {
        std::printf("the log file is %s with the %s\n", logWritten ? "there" : "missing", mode.Name);
        return 1;
      }
    }
  }
  std::printf(
      "Under Wine, optimised build; from the focus change to the main process's log, %d runs each,\n"
      "in blocks of %d that alternate between the two\n\n",
      Runs, RunsPerBlock);
  for (const TMode& mode : modes) {
    std::printf("The agent's %s:\n", mode.LogOn
                                         ? "log on (each line written and flushed to disk)"
                                         : "log off (the trace configuration disables TAFileListener)");
    Report("  TkwmTryToFillAccountInfo, password selected", mode.Selected, "ms");
    Report("  TkwmTryToFillAccountInfo, form detected", mode.Detected, "ms");
    if (mode.LogOn) {
      Report("  lines written until the main process heard of the form", mode.Lines, "  ");
      Report("  from the focus change to the agent's first line", mode.FirstLine, "ms");
      Report("  from its first line to its last", mode.Writing, "ms");
      Report("  from its last line until the main process heard", mode.AfterLastLine, "ms");
    }
  }
  return 0;
}
