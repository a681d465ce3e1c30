#include "transport/win32/SectionRecords.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace kw::transport {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(WinSharedRecords, DispatcherHeaderIsPackedLittleEndianWithFourByteHandles) {
  std::array<uint8_t, TtsWinDispatcherMessageHeader::Size + 1> memory;
  memory.fill(0xCC);
  TtsWinDispatcherMessageHeader header(memory.data());
  header.SetSignature(TtsWinDispatcherMessageHeader::SignatureValue);
  header.SetVersion(1);
  header.SetTransportSystemID(0x17F26E6E);
  header.SetIsSameProcessDispatch(true);
  header.SetSendMessageDispatched(false);
  header.SetPostMappingHandle(HandleFromUInt32(0x00000A1C));
  header.SetPostMappingDestroyWnd(WindowFromUInt32(0x00120034));
  header.SetWaitForResultPreparedEvent(true);
  header.SetResultMappingNameID(0xB2D05E00);
  header.SetResultMappingSize(0x0102);
  header.SetResultMappingHandle(HandleFromUInt32(0x00000B24));
  header.SetResultMappingDestroyWnd(WindowFromUInt32(0xFFFF8001));

  const Bytes expected = {
      0xA1, 0x0E, 0x64, 0xDA, 0x2C, 0xB7, 0x00, 0x00,  // Signature
      0x01, 0x00,                                      // Version
      0x6E, 0x6E, 0xF2, 0x17,                          // TransportSystemID 401763950
      0x01,                                            // IsSameProcessDispatch
      0x00,                                            // SendMessageDispatched
      0x1C, 0x0A, 0x00, 0x00,                          // PostMappingHandle
      0x34, 0x00, 0x12, 0x00,                          // PostMappingDestroyWnd
      0x01,                                            // WaitForResultPreparedEvent
      0x00, 0x5E, 0xD0, 0xB2,                          // ResultMappingNameID 3000000000
      0x02, 0x01, 0x00, 0x00,                          // ResultMappingSize
      0x24, 0x0B, 0x00, 0x00,                          // ResultMappingHandle
      0x01, 0x80, 0xFF, 0xFF,                          // ResultMappingDestroyWnd
      0xCC,                                            // the byte after the header
  };
  EXPECT_EQ(Bytes(memory.begin(), memory.end()), expected);

  EXPECT_EQ(header.Signature(), 0x0000B72CDA640EA1);
  EXPECT_EQ(header.Version(), 1);
  EXPECT_EQ(header.TransportSystemID(), 401763950u);
  EXPECT_TRUE(header.IsSameProcessDispatch());
  EXPECT_FALSE(header.SendMessageDispatched());
  EXPECT_EQ(header.PostMappingHandle(), HandleFromUInt32(0x00000A1C));
  EXPECT_EQ(header.PostMappingDestroyWnd(), WindowFromUInt32(0x00120034));
  EXPECT_TRUE(header.WaitForResultPreparedEvent());
  EXPECT_EQ(header.ResultMappingNameID(), 3000000000u);
  EXPECT_EQ(header.ResultMappingSize(), 0x0102u);
  EXPECT_EQ(header.ResultMappingHandle(), HandleFromUInt32(0x00000B24));
  EXPECT_EQ(header.ResultMappingDestroyWnd(), WindowFromUInt32(0xFFFF8001));
}

TEST(WinSharedRecords, BooleansReadAnyNonZeroByteAsTrue) {
  std::array<uint8_t, TtsWinDispatcherMessageHeader::Size> memory{};
  memory[15] = 0x80;
  TtsWinDispatcherMessageHeader header(memory.data());
  EXPECT_TRUE(header.SendMessageDispatched());
  EXPECT_FALSE(header.IsSameProcessDispatch());
  header.SetSendMessageDispatched(true);
  EXPECT_EQ(memory[15], 1);
}

TEST(WinSharedRecords, ResultHeaderAndGlobalWindowRecord) {
  std::array<uint8_t, TtsWinResultMessageHeader::Size> result{};
  TtsWinResultMessageHeader header(result.data());
  header.SetSignature(TtsWinResultMessageHeader::SignatureValue);
  header.SetVersion(TtsWinResultMessageHeader::VersionValue);
  EXPECT_EQ(Bytes(result.begin(), result.end()),
            (Bytes{0xC4, 0x49, 0x35, 0x53, 0x6F, 0x40, 0x00, 0x00, 0x01, 0x00}));

  std::array<uint8_t, TtsGlobalProcessWindowInfo::Size> window{};
  TtsGlobalProcessWindowInfo info(window.data());
  EXPECT_EQ(info.ListenerWnd(), nullptr);
  info.SetListenerWnd(WindowFromUInt32(0x000201A6));
  EXPECT_EQ(Bytes(window.begin(), window.end()), (Bytes{0xA6, 0x01, 0x02, 0x00}));
}

TEST(WinSharedRecords, HandlesAreTruncatedOutAndSignExtendedBack) {
  struct Case {
    uint32_t stored;
    uintptr_t handle;
  };
  const Case cases[] = {
      {0x00000000u, 0},
      {0x000100A4u, 0x000100A4u},
      {0x7FFFFFFFu, 0x7FFFFFFFu},
      {0xFFFFFFFFu, static_cast<uintptr_t>(-1)},  // INVALID_HANDLE_VALUE survives the trip
      {0x80000000u, static_cast<uintptr_t>(INT64_C(-2147483648))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(HandleFromUInt32(c.stored)), c.handle);
    EXPECT_EQ(HandleToUInt32(reinterpret_cast<HANDLE>(c.handle)), c.stored);
  }
}

}  // namespace
}  // namespace kw::transport
