// What another process may send the agent's transport window that no transport would:
// each is ignored, nothing is made for it, and the agent goes on answering.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "WinTransportFixture.h"
#include "support/TempFolder.h"
#include "support/win32/TestProcess.h"
#include "util/TextConversion.h"
#include "util/TextFormat.h"
#include "util/win32/HandleValue.h"
#include "util/win32/UniqueHandle.h"

namespace kw::transport {
namespace {

using nlohmann::json;

bool IsOpen(HANDLE AHandle) {
  DWORD flags = 0;
  return ::GetHandleInformation(AHandle, &flags) != 0;
}

class HostileInput : public test::TWinTransportTest {};

TEST_F(HostileInput, IsIgnoredWhileTheAgentKeepsAnswering) {
  test::TResponder responder(Listener());
  // Silent: a result would make a section of the agent's own.
  responder.Silent = true;
  Listener().SetQueueEnabled(true);
  const unique_hwnd form(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                                           ::GetModuleHandleW(nullptr), nullptr));
  const unique_event innocent = unique_event::Create(TEventReset::Manual);
  const HWND windowBefore = Listener().Window();
  const uint64_t sectionsBefore = ThMappedObject::SectionsCreated();
  const int32_t objectsBefore = ThMappedObject::LiveObjects();

  kw::test::TTempFolder folder;
  const std::u16string results = folder.PathOf(u"results.jsonl");
  kw::test::TTestProcess peer(
      kw::test::TestProgramPath(u"hostile_peer.exe"),
      Format(u"%u \"%s\" %u %u", {static_cast<uint32_t>(::GetCurrentProcessId()), results,
                                  HandleToUInt32(form.Get()), HandleToUInt32(innocent.Get())}));
  ASSERT_EQ(peer.WaitForExit(kw::test::kTestDeadlineMs, true), 0u);

  std::map<std::string, json> outcome;
  std::ifstream file(Utf16ToUtf8(results));
  for (std::string line; std::getline(file, line);) {
    const json result = json::parse(line);
    outcome[result.at("case").get<std::string>()] = result;
  }
  ASSERT_EQ(outcome.size(), 19u);

  EXPECT_TRUE(outcome["proper"].value("dispatched", false));
  // Refused before the header was accepted: the sender's section says so.
  for (const char* refused :
       {"lParam below the header", "lParam beyond the section", "number wider than 32 bits",
        "size wider than 32 bits", "wrong signature", "wrong version", "wrong transport system"}) {
    SCOPED_TRACE(refused);
    EXPECT_TRUE(outcome[refused].value("sent", false));
    EXPECT_FALSE(outcome[refused].value("dispatched", true));
  }
  // Accepted, but nothing could be read: dropped.
  for (const char* dropped : {"truncated block", "unknown class"}) {
    SCOPED_TRACE(dropped);
    EXPECT_TRUE(outcome[dropped].value("dispatched", false));
    EXPECT_EQ(outcome[dropped].value("resultSize", 99), 0);
  }
  EXPECT_EQ(responder.Received, (std::vector<std::u16string>{u"before", u"after"}));
  EXPECT_FALSE(Listener().IsMessageQueued(MessageClassOf<test::TWinTestRequest>()));

  // No section was made for any of it, nor is one left open.
  EXPECT_EQ(ThMappedObject::SectionsCreated(), sectionsBefore);
  EXPECT_EQ(ThMappedObject::LiveObjects(), objectsBefore);
  EXPECT_TRUE(::IsWindow(form.Get()));
  EXPECT_TRUE(IsOpen(innocent.Get()));

  // The shutdown took the window it reached; the agent published another and answered on it.
  EXPECT_FALSE(::IsWindow(windowBefore));
  EXPECT_EQ(outcome["window after"].value("before", 0u), HandleToUInt32(windowBefore));
  EXPECT_EQ(outcome["window after"].value("window", 0u), HandleToUInt32(Listener().Window()));
  EXPECT_TRUE(outcome["proper after"].value("sent", false));
}

}  // namespace
}  // namespace kw::transport
