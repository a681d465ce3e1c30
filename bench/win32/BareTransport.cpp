#include "BareTransport.h"

#include <cstring>
#include <random>
#include <string>

#include "transport/win32/MappedObject.h"
#include "transport/win32/SectionRecords.h"
#include "transport/win32/TransportSystemID.h"
#include "util/win32/HandleValue.h"

namespace kw::bench {

using transport::TtsWinDispatcherMessageHeader;
using transport::TtsWinResultMessageHeader;

namespace {

constexpr uint32_t HeaderSize = TtsWinDispatcherMessageHeader::Size;
// As large as the transport's answer to the timing request: one DWORD property.
constexpr uint32_t ResultPayloadSize = 38;

std::wstring SectionName(const wchar_t* AKind, uint32_t ANumber) {
  wchar_t name[64];
  swprintf(name, 64, L"kwBareTiming_%ls_%08X", AKind, ANumber);
  return name;
}

std::wstring EventName(uint32_t ANumber) {
  wchar_t name[64];
  swprintf(name, 64, L"kwBareTiming_Event_%d", static_cast<int32_t>(ANumber));
  return name;
}

uint32_t NewNumber() {
  static std::mt19937 generator(::GetTickCount() ^ ::GetCurrentProcessId());
  return generator();
}

// A new labelled section of ASize bytes, mapped whole.
bool CreateSection(const std::wstring& AName, uint32_t ASize, HANDLE& ASection, uint8_t*& AView) {
  ASection = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, ASize, AName.c_str());
  if (!ASection) return false;
  transport::ApplyLowIntegrityLabel(ASection);
  AView = static_cast<uint8_t*>(::MapViewOfFile(ASection, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  return AView != nullptr;
}

bool OpenSection(const std::wstring& AName, uint32_t ASize, HANDLE& ASection, uint8_t*& AView) {
  ASection = ::OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, AName.c_str());
  if (!ASection) return false;
  AView = static_cast<uint8_t*>(::MapViewOfFile(ASection, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, ASize));
  return AView != nullptr;
}

void CloseSection(HANDLE ASection, uint8_t* AView) {
  if (AView) ::UnmapViewOfFile(AView);
  if (ASection) ::CloseHandle(ASection);
}

class TStopwatch {
 public:
  TStopwatch() { ::QueryPerformanceCounter(&FStart); }
  // Microseconds since the last lap, added to ATotal when there is one.
  void Lap(double* ATotal) {
    LARGE_INTEGER now, frequency;
    ::QueryPerformanceCounter(&now);
    ::QueryPerformanceFrequency(&frequency);
    if (ATotal)
      *ATotal +=
          1e6 * static_cast<double>(now.QuadPart - FStart.QuadPart) / static_cast<double>(frequency.QuadPart);
    FStart = now;
  }

 private:
  LARGE_INTEGER FStart;
};

void WriteHeader(TtsWinDispatcherMessageHeader AHeader, bool AWaitForEvent) {
  AHeader.SetSignature(TtsWinDispatcherMessageHeader::SignatureValue);
  AHeader.SetVersion(TtsWinDispatcherMessageHeader::VersionValue);
  AHeader.SetTransportSystemID(transport::KeywardTransportSystemID);
  AHeader.SetWaitForResultPreparedEvent(AWaitForEvent);
  AHeader.SetResultMappingNameID(NewNumber());
}

}  // namespace

UINT BareDispatchMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"kwBareTiming_Dispatch");
  return message;
}

UINT BareDestroyCloneMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"kwBareTiming_DestroyClone");
  return message;
}

TBareSender::~TBareSender() {
  for (const HANDLE clone : FClones) ::CloseHandle(clone);
}

bool TBareSender::Send(const uint8_t* APayload, uint32_t ASize, TStepTimes* ATimes) {
  TStopwatch watch;
  const uint32_t number = NewNumber();
  HANDLE section = nullptr;
  uint8_t* view = nullptr;
  if (!CreateSection(SectionName(L"D", number), HeaderSize + ASize, section, view)) return false;
  watch.Lap(ATimes ? &ATimes->CreateSection : nullptr);
  TtsWinDispatcherMessageHeader header(view);
  WriteHeader(header, false);
  std::memcpy(view + HeaderSize, APayload, ASize);
  watch.Lap(ATimes ? &ATimes->Write : nullptr);
  const HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, EventName(number).c_str());
  ::ResetEvent(event);
  watch.Lap(ATimes ? &ATimes->Event : nullptr);
  DWORD_PTR reply = 0;
  const bool sent = ::SendMessageTimeoutW(FPeer, BareDispatchMessage(), number, HeaderSize + ASize,
                                          SMTO_NORMAL, 13000, &reply) != 0 &&
                    header.SendMessageDispatched();
  watch.Lap(ATimes ? &ATimes->Send : nullptr);
  bool ok = sent;
  if (sent && header.ResultMappingSize() >= TtsWinResultMessageHeader::Size) {
    HANDLE result = nullptr;
    uint8_t* resultView = nullptr;
    ok = OpenSection(SectionName(L"R", header.ResultMappingNameID()), header.ResultMappingSize(), result,
                     resultView) &&
         TtsWinResultMessageHeader(resultView).Signature() == TtsWinResultMessageHeader::SignatureValue;
    if (ok) {
      uint8_t answer[ResultPayloadSize];
      std::memcpy(answer, resultView + TtsWinResultMessageHeader::Size, ResultPayloadSize);
    }
    CloseSection(result, resultView);
  }
  watch.Lap(ATimes ? &ATimes->Result : nullptr);
  if (const HANDLE clone = header.ResultMappingHandle()) {
    ::SendMessageTimeoutW(header.ResultMappingDestroyWnd(), BareDestroyCloneMessage(), HandleToUInt32(clone),
                          0, SMTO_ABORTIFHUNG, 6000, &reply);
  }
  watch.Lap(ATimes ? &ATimes->DestroyClone : nullptr);
  ::CloseHandle(event);
  CloseSection(section, view);
  watch.Lap(ATimes ? &ATimes->Close : nullptr);
  return ok;
}

bool TBareSender::Post(const uint8_t* APayload, uint32_t ASize) {
  const uint32_t number = NewNumber();
  HANDLE section = nullptr;
  uint8_t* view = nullptr;
  if (!CreateSection(SectionName(L"D", number), HeaderSize + ASize, section, view)) return false;
  TtsWinDispatcherMessageHeader header(view);
  WriteHeader(header, false);
  std::memcpy(view + HeaderSize, APayload, ASize);
  HANDLE clone = nullptr;
  const HANDLE process = ::GetCurrentProcess();
  ::DuplicateHandle(process, section, process, &clone, 0, FALSE, DUPLICATE_SAME_ACCESS);
  header.SetPostMappingHandle(clone);
  header.SetPostMappingDestroyWnd(FOwnWindow);
  FClones.insert(clone);
  const bool posted = ::PostMessageW(FPeer, BareDispatchMessage(), number, HeaderSize + ASize) != 0;
  CloseSection(section, view);
  return posted;
}

void TBareSender::DestroyClone(WPARAM AClone) {
  const auto found = FClones.find(HandleFromUInt32(static_cast<uint32_t>(AClone)));
  if (found == FClones.end()) return;
  ::CloseHandle(*found);
  FClones.erase(found);
}

LRESULT TBareReceiver::Dispatch(WPARAM ANumber, LPARAM ASize) {
  HANDLE section = nullptr;
  uint8_t* view = nullptr;
  const auto size = static_cast<uint32_t>(ASize);
  if (!OpenSection(SectionName(L"D", static_cast<uint32_t>(ANumber)), size, section, view)) {
    CloseSection(section, view);
    return 0;
  }
  TtsWinDispatcherMessageHeader header(view);
  if (header.Signature() == TtsWinDispatcherMessageHeader::SignatureValue) {
    header.SetSendMessageDispatched(true);
    const HANDLE postClone = header.PostMappingHandle();
    if (postClone) {
      ::PostMessageW(header.PostMappingDestroyWnd(), BareDestroyCloneMessage(), HandleToUInt32(postClone), 0);
    }
    // Read once into memory of its own, as any receiver that keeps the message must, and
    // as the transport reads a message into its properties.
    std::vector<uint8_t> message(view + HeaderSize, view + size);
    asm volatile("" : : "r"(message.data()) : "memory");
    ++Received;
    if (!postClone) {
      HANDLE result = nullptr;
      uint8_t* resultView = nullptr;
      const uint32_t resultSize = TtsWinResultMessageHeader::Size + ResultPayloadSize;
      if (CreateSection(SectionName(L"R", header.ResultMappingNameID()), resultSize, result, resultView)) {
        TtsWinResultMessageHeader resultHeader(resultView);
        resultHeader.SetSignature(TtsWinResultMessageHeader::SignatureValue);
        resultHeader.SetVersion(TtsWinResultMessageHeader::VersionValue);
        std::memset(resultView + TtsWinResultMessageHeader::Size, 1, ResultPayloadSize);
        HANDLE clone = nullptr;
        const HANDLE process = ::GetCurrentProcess();
        ::DuplicateHandle(process, result, process, &clone, 0, FALSE, DUPLICATE_SAME_ACCESS);
        FClones.insert(clone);
        header.SetResultMappingSize(resultSize);
        header.SetResultMappingHandle(clone);
        header.SetResultMappingDestroyWnd(FWindow);
      }
      CloseSection(result, resultView);
      const HANDLE event =
          ::CreateEventW(nullptr, FALSE, FALSE, EventName(static_cast<uint32_t>(ANumber)).c_str());
      ::SetEvent(event);
      ::CloseHandle(event);
    }
  }
  CloseSection(section, view);
  return 0;
}

void TBareReceiver::DestroyClone(WPARAM AClone) {
  const auto found = FClones.find(HandleFromUInt32(static_cast<uint32_t>(AClone)));
  if (found == FClones.end()) return;
  ::CloseHandle(*found);
  FClones.erase(found);
}

}  // namespace kw::bench
