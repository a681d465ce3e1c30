#include "support/win32/ReferenceMainProcess.h"

#include <gtest/gtest.h>

#include <fstream>

#include "PropertyJson.h"
#include "security/HexBytes.h"

#include "util/TextConversion.h"
#include "util/TextFormat.h"
#include "util/win32/HandleValue.h"
#include "util/win32/UniqueHandle.h"

namespace kw::test {

using nlohmann::json;

TReferenceMainProcess::TReferenceMainProcess(const json& AScenario, std::u16string_view AProgram,
                                             std::u16string_view ALogPath)
    : FLogPath(ALogPath.empty() ? FFolder.PathOf(u"kwcore.log") : std::u16string(ALogPath)) {
  const std::u16string scenarioPath = FFolder.PathOf(u"scenario.json");
  {
    const unique_file file(::CreateFileW(reinterpret_cast<const wchar_t*>(scenarioPath.c_str()),
                                         GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    const std::string text = AScenario.dump();
    DWORD written = 0;
    ::WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
  // A log left by an earlier run would be read as this one's until kwcore replaces it.
  ::DeleteFileW(reinterpret_cast<const wchar_t*>(FLogPath.c_str()));
  FProcess = std::make_unique<TTestProcess>(
      TestProgramPath(AProgram),
      Format(u"\"/scenario:%s\" \"/log:%s\" /agentpid:%u",
             {scenarioPath, FLogPath, static_cast<uint32_t>(::GetCurrentProcessId())}),
      TTestProcess::TInput::Pipe, FFolder.Path());
  const std::optional<json> ready = WaitFor("ready");
  EXPECT_TRUE(ready) << "kwcore.exe did not get ready";
  if (ready) FWindow = WindowFromUInt32(ready->at("window").get<uint32_t>());
}

TReferenceMainProcess::~TReferenceMainProcess() { Quit(); }

std::optional<uint32_t> TReferenceMainProcess::Quit() {
  if (FProcess->IsRunning()) {
    FProcess->WriteInput("{\"command\":\"quit\"}\n");
    FProcess->CloseInput();
  }
  // Answers what it still sends while it stops.
  return FProcess->WaitForExit(kTestDeadlineMs, true);
}

void TReferenceMainProcess::ReadNewLines() {
  const unique_file file(::CreateFileW(reinterpret_cast<const wchar_t*>(FLogPath.c_str()), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, 0, nullptr));
  if (!file) return;
  LARGE_INTEGER offset{};
  offset.QuadPart = static_cast<LONGLONG>(FReadOffset);
  ::SetFilePointerEx(file.Get(), offset, nullptr, FILE_BEGIN);
  char buffer[65536];
  DWORD read = 0;
  while (::ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) {
    FReadOffset += read;
    FPartial.append(buffer, read);
  }
  size_t end = 0;
  while ((end = FPartial.find('\n')) != std::string::npos) {
    FLines.push_back(json::parse(FPartial.substr(0, end)));
    FTaken.push_back(false);
    FPartial.erase(0, end + 1);
  }
}

std::optional<json> TReferenceMainProcess::WaitFor(const std::function<bool(const json&)>& AAccepts,
                                                   uint32_t ATimeoutMs) {
  std::optional<json> found;
  // Lines this wait has looked at once need no second look.
  size_t next = 0;
  PumpMessagesUntil(
      [&] {
        ReadNewLines();
        for (size_t i = next; i < FLines.size(); next = ++i) {
          if (!FTaken[i] && AAccepts(FLines[i])) {
            FTaken[i] = true;
            found = FLines[i];
            return true;
          }
        }
        return false;
      },
      ATimeoutMs);
  return found;
}

std::optional<json> TReferenceMainProcess::WaitFor(std::string_view AEvent, uint32_t ATimeoutMs) {
  return WaitFor([&](const json& ALine) { return ALine.value("event", "") == AEvent; }, ATimeoutMs);
}

std::vector<json> TReferenceMainProcess::Command(json ACommand, uint32_t ATimeoutMs) {
  const int id = FNextID++;
  ACommand["id"] = id;
  ReadNewLines();
  const size_t first = FLines.size();
  if (!FProcess->WriteInput(ACommand.dump() + "\n")) return {};
  const std::optional<json> done = WaitFor(
      [&](const json& ALine) {
        return ALine.value("event", "") == "done" && ALine.value("id", json()) == id;
      },
      ATimeoutMs);
  if (!done) return {};
  std::vector<json> lines;
  for (size_t i = first; i < FLines.size(); ++i) {
    lines.push_back(FLines[i]);
    if (FLines[i] == *done) break;
  }
  return lines;
}

std::vector<json> TReferenceMainProcess::Lines() {
  ReadNewLines();
  return FLines;
}

json TReferenceMainProcess::Stats() {
  for (const json& line : Command({{"command", "stats"}})) {
    if (line.value("event", "") == "stats") return line;
  }
  return json();
}

namespace {

// The entries of AGroup as kwcore reads them, streams by their bytes.
json CommandEntries(const transport::TtsProperties& AGroup) {
  json entries = kwcore::PropertiesToJson(AGroup, {});
  for (int32_t i = 0; i < AGroup.Count(); ++i) {
    const transport::TtsProperty& property = *AGroup.GetPropertyByIndex(i);
    if (auto* stream = dynamic_cast<const transport::TtsStreamProperty*>(&property)) {
      const transport::TtsMemoryStream& bytes = stream->Value();
      entries[i]["value"] = json{{"hex", ToHex(bytes.Memory(), static_cast<size_t>(bytes.Size()))}};
    } else if (auto* group = dynamic_cast<const transport::TtsProperties*>(&property)) {
      entries[i]["value"] = CommandEntries(*group);
    }
  }
  return entries;
}

}  // namespace

json SendCommandFor(const transport::TtsCustomMessage& AMessage) {
  return {{"command", "send"},
          {"class", kwcore::ToUtf8(AMessage.GetClassName())},
          {"properties", CommandEntries(AMessage.Properties())}};
}

const json* FindProperty(const json& AProperties, std::string_view AName) {
  for (const json& entry : AProperties) {
    if (entry.value("name", "") == AName) return &entry;
  }
  return nullptr;
}

}  // namespace kw::test
