#pragma once

#include <cstdint>

#include "transport/win32/SectionRecords.h"

// What the section helper writes and the tests expect, shared by both.
namespace kw::transport::test {

// How long the helper waits for the test; the test itself gives up earlier.
constexpr uint32_t kHelperDeadlineMs = 60000;

constexpr uint32_t kSampleTransportSystemID = 401763950;
constexpr uint32_t kSamplePostHandle = 0x1A4;
constexpr uint32_t kSamplePostWnd = 0x000A0B0C;
constexpr uint32_t kSampleResultNameID = 0xFEDCBA98;
constexpr uint32_t kSampleResultHandle = 0xFFFFFFFE;
constexpr uint32_t kSampleResultWnd = 0x00030405;

inline uint8_t SamplePayloadByte(uint32_t AIndex) { return static_cast<uint8_t>(AIndex * 7 + 3); }

inline void WriteSampleHeader(TtsWinDispatcherMessageHeader AHeader) {
  AHeader.SetSignature(TtsWinDispatcherMessageHeader::SignatureValue);
  AHeader.SetVersion(TtsWinDispatcherMessageHeader::VersionValue);
  AHeader.SetTransportSystemID(kSampleTransportSystemID);
  AHeader.SetIsSameProcessDispatch(false);
  AHeader.SetSendMessageDispatched(false);
  AHeader.SetPostMappingHandle(HandleFromUInt32(kSamplePostHandle));
  AHeader.SetPostMappingDestroyWnd(WindowFromUInt32(kSamplePostWnd));
  AHeader.SetWaitForResultPreparedEvent(true);
  AHeader.SetResultMappingNameID(kSampleResultNameID);
  AHeader.SetResultMappingSize(0);
  AHeader.SetResultMappingHandle(HandleFromUInt32(kSampleResultHandle));
  AHeader.SetResultMappingDestroyWnd(WindowFromUInt32(kSampleResultWnd));
}

}  // namespace kw::transport::test
