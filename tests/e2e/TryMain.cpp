// TileAgent.exe around a Windows program the user names: kwcore.exe as the main process, the
// agent, then the program; every report and command the main process logs is told as it
// arrives, and so is each focus change the agent does not take for a Store application,
// until the standard input ends or says "quit". Then the program is asked to close (and
// ended when it does not), the agent halted and kwcore.exe stopped; every process it started
// is ended. scripts/try.sh runs it.
//   tile_agent_try.exe --logs FOLDER PROGRAM [ARGUMENTS...]
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <thread>

#include "AgentScene.h"
#include "PropertyJson.h"
#include "SceneReports.h"
#include "support/win32/MessagePump.h"

namespace {

using namespace kw;
using nlohmann::json;

void Say(const std::string& AText) {
  std::printf("%s\n", AText.c_str());
  std::fflush(stdout);
}

std::string Utf8(std::u16string_view AText) { return kwcore::ToUtf8(AText); }

struct TOptions {
  std::u16string Logs;
  std::u16string Program;
  std::u16string Arguments;
};

// A command line argument as the program's own parser reads it back.
std::u16string Quoted(std::u16string_view AArgument) {
  if (!AArgument.empty() && AArgument.find_first_of(u" \t\"") == std::u16string_view::npos) {
    return std::u16string(AArgument);
  }
  std::u16string quoted = u"\"";
  for (const char16_t unit : AArgument)
    quoted += unit == u'"' ? std::u16string(u"\\\"") : std::u16string(1, unit);
  return quoted + u"\"";
}

std::optional<TOptions> ReadOptions() {
  TOptions options;
  int count = 0;
  LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  int i = 1;
  for (; arguments && i < count; ++i) {
    const std::u16string_view argument = reinterpret_cast<const char16_t*>(arguments[i]);
    if (argument == u"--logs" && i + 1 < count) {
      options.Logs = reinterpret_cast<const char16_t*>(arguments[++i]);
    } else {
      options.Program = argument;
      break;
    }
  }
  for (++i; arguments && i < count; ++i) {
    if (!options.Arguments.empty()) options.Arguments += u" ";
    options.Arguments += Quoted(reinterpret_cast<const char16_t*>(arguments[i]));
  }
  ::LocalFree(arguments);
  if (options.Logs.empty() || options.Program.empty()) return std::nullopt;
  ::CreateDirectoryW(reinterpret_cast<const wchar_t*>(options.Logs.c_str()), nullptr);
  return options;
}

// Set when the standard input ends or says "quit": scripts/try.sh's Ctrl-C.
unique_event WatchInput() {
  unique_event stop = unique_event::Create(TEventReset::Manual);
  std::thread([event = stop.Get()] {
    std::string line;
    char unit = 0;
    DWORD read = 0;
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &unit, 1, &read, nullptr) && read == 1) {
      if (unit != '\n') {
        line += unit;
      } else if (line == "quit") {
        break;
      } else {
        line.clear();
      }
    }
    ::SetEvent(event);
  }).detach();
  return stop;
}

// Asks every window of the process to close; ends the process when it has not ended within
// a few seconds. Says which it was.
void EndProgram(test::TTestProcess& AProgram, const std::string& AName) {
  if (!AProgram.IsRunning()) return;
  ::EnumWindows(
      [](HWND AWindow, LPARAM AParam) -> BOOL {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(AWindow, &owner);
        if (owner == static_cast<DWORD>(AParam)) ::PostMessageW(AWindow, WM_CLOSE, 0, 0);
        return TRUE;
      },
      static_cast<LPARAM>(AProgram.Pid()));
  if (const auto code = AProgram.WaitForExit(3000)) {
    Say(AName + " closed its windows and ended, exit code " + std::to_string(*code));
  } else {
    AProgram.Terminate();
    Say(AName + " did not end within 3 s of being asked to close: ended");
  }
}

// The agent's lines that tell a user why a focus change reported nothing.
void TellAgentLines(const e2e::TAgentLog& ALog, size_t& ASeen) {
  const auto messages = ALog.Messages();
  for (; ASeen < messages.size(); ++ASeen) {
    if (messages[ASeen] == u"IsMetroStyleApps: False") {
      Say(e2e::Wrapped(
          "the focus moved into a window the agent does not take for a Store application (one that "
          "is topmost and has neither a minimise nor a maximise box): nothing to report",
          "   "));
    }
  }
}

int Try(const TOptions& AOptions) {
  Say("== kwcore.exe (the main process) starts, then TileAgent.exe");
  e2e::TAgentScene scene(AOptions.Logs);
  if (!scene.Agent().Process().IsRunning()) return 1;
  Say("   TileAgent.exe watches the desktop; the logs are in " + e2e::ShownPath(AOptions.Logs) + "/");
  const std::string name = Utf8(AOptions.Program.substr(AOptions.Program.find_last_of(u"\\/") + 1));
  Say("== " + name + " starts");
  test::TTestProcess program(AOptions.Program, AOptions.Arguments);
  Say("   process " + std::to_string(program.Pid()) + "; every report is told as it arrives (Ctrl-C stops)");

  const unique_event stop = WatchInput();
  bool ended = false;
  size_t seen = 0;
  while (::WaitForSingleObject(stop.Get(), 0) == WAIT_TIMEOUT) {
    const auto line = scene.MainProcess().WaitFor(
        [](const json& ALine) {
          const std::string event = ALine.value("event", "");
          return event == "received" || event == "sent";
        },
        200);
    if (line && line->value("event", "") == "received") {
      Say("   the main process heard: " + e2e::DescribeReport(*line));
      if (line->value("class", "") == "TkwmMetroInvokedEvent" &&
          e2e::ValueText(*line, "Password") == "of 0 characters")
        Say(e2e::Wrapped(e2e::EmptyPasswordUnderWine, "      "));
    } else if (line) {
      Say("   the main process sent " + line->value("class", "") + ": " + e2e::CommandName(*line));
    }
    TellAgentLines(scene.AgentLog(), seen);
    if (!ended && !program.IsRunning()) {
      ended = true;
      const auto code = program.WaitForExit(0);
      Say("   " + name + " ended" + (code ? ", exit code " + std::to_string(*code) : "") + " (Ctrl-C stops)");
    }
  }

  Say("== Stopping");
  EndProgram(program, name);
  // The scene halts the agent and stops kwcore.exe as it goes.
  return 0;
}

}  // namespace

int main() {
  const auto options = ReadOptions();
  if (!options) {
    std::fprintf(stderr, "usage: tile_agent_try.exe --logs FOLDER PROGRAM [ARGUMENTS...]\n");
    return 64;
  }
  try {
    const int result = Try(*options);
    Say("Every process it started has ended.");
    return result;
  } catch (const std::exception& e) {
    Say(std::string("the try failed: ") + e.what());
    return 1;
  }
}
