#include "transport/win32/WindowMessages.h"

#include <gtest/gtest.h>

#include <set>

namespace kw::transport {
namespace {

TEST(WindowMessages, AreTheRegisteredMessagesOfTheirNames) {
  const TtsWindowMessages& messages = WindowMessages();
  const std::pair<UINT, const wchar_t*> cases[] = {
      {messages.Dispatch, L"hWinTransportSystem_DispatchMessage_366777907C9C"},
      {messages.DestroyMappingClone, L"hWinTransportSystem_DestroyMappingClone_D56B9F3B4478"},
      {messages.Shutdown, L"hWinTransportSystem_ShutdownMessage_664127F2F5AA"},
      {messages.SendNonBlocking, L"hWinTransportSystem_SendNonBlockingMessage_1C9B4CD76C2D"},
      {messages.DestroyWindowHandle, L"ACM_DestroyWindowHandle_C396AAAA0A9F"},
  };
  std::set<UINT> distinct;
  for (const auto& [message, name] : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    EXPECT_EQ(message, ::RegisterWindowMessageW(name));
    EXPECT_GE(message, 0xC000u);
    distinct.insert(message);
  }
  EXPECT_EQ(distinct.size(), 5u);
}

TEST(WindowMessages, TheResultEventIsNamedAfterTheNumberAsASignedInteger) {
  const std::pair<uint32_t, std::u16string> cases[] = {
      {19094, u"{CEA68AE7-EF0E-4AD5-9BAF-38DB1A30EF56-19094}"},
      {0x7FFFFFFF, u"{CEA68AE7-EF0E-4AD5-9BAF-38DB1A30EF56-2147483647}"},
      {0x80000000, u"{CEA68AE7-EF0E-4AD5-9BAF-38DB1A30EF56--2147483648}"},
      {3000000000, u"{CEA68AE7-EF0E-4AD5-9BAF-38DB1A30EF56--1294967296}"},
      {4294967293, u"{CEA68AE7-EF0E-4AD5-9BAF-38DB1A30EF56--3}"},
  };
  for (const auto& [number, name] : cases) {
    SCOPED_TRACE(number);
    EXPECT_EQ(ResultPreparedEventName(number), name);
  }
}

}  // namespace
}  // namespace kw::transport
