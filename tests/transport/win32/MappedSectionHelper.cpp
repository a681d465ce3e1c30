// The other process of the cross-process section tests. Commands (argv[1]):
//   dispatcher ID PAYLOAD READY DONE  opens dispatcher section ID, fills header and payload
//                                     (SamplePayloadByte), signals READY, waits for DONE;
//                                     exits 0 when the test set SendMessageDispatched.
//   publish TID READY DONE            with transport system identifier TID, publishes a
//                                     window of its own in its global process window section.
//   idle DONE                         publishes nothing, waits for DONE.
//   mainprocess NAME                  exit code: 1 when IsMainProcess, + 2 when the record
//                                     section NAME was made with the low-integrity label.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "MappedSectionHelperProtocol.h"
#include "TestRecordMappedObject.h"
#include "transport/win32/TransportSections.h"
#include "transport/win32/TransportSystemID.h"
#include "util/win32/UniqueHandle.h"

namespace {

using namespace kw;
using namespace kw::transport;

std::u16string Widen(const char* AText) {
  return std::u16string(AText, AText + std::char_traits<char>::length(AText));
}

uint32_t Number(const char* AText) { return static_cast<uint32_t>(std::strtoul(AText, nullptr, 0)); }

// Signals READY and waits for DONE; false when DONE never comes. A missing event raises.
bool Handshake(const char* AReady, const char* ADone) {
  const unique_event ready = unique_event::Open(Widen(AReady));
  const unique_event done = unique_event::Open(Widen(ADone));
  ready.SetEvent();
  return done.Wait(test::kHelperDeadlineMs);
}

int Dispatcher(uint32_t AID, uint32_t APayloadSize, const char* AReady, const char* ADone) {
  TtsDispatcherMappedObject section(TtsDispatcherMappedObject::HeaderSize + APayloadSize, AID);
  test::WriteSampleHeader(section.MessageHeaderPtr());
  for (uint32_t i = 0; i < section.MemoryStreamSize(); ++i)
    section.MemoryStreamPtr()[i] = test::SamplePayloadByte(i);
  if (!Handshake(AReady, ADone)) return 2;
  return section.MessageHeaderPtr().SendMessageDispatched() ? 0 : 3;
}

int Publish(uint32_t ATransportSystemID, const char* AReady, const char* ADone) {
  SetTransportSystemID(ATransportSystemID);
  const unique_hwnd window(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                                             ::GetModuleHandleW(nullptr), nullptr));
  if (!window) return 4;
  TtsGlobalProcessWindowMappedObject section;
  section.Info().SetListenerWnd(window.Get());
  return Handshake(AReady, ADone) ? 0 : 2;
}

int Idle(const char* ADone) { return unique_event::Open(Widen(ADone)).Wait(test::kHelperDeadlineMs) ? 0 : 2; }

int MainProcess(const char* AName) {
  const test::TTestRecordMappedObject record(Widen(AName), 16);
  return (IsMainProcess() ? 1 : 0) + (record.LowLevelIntegrity() ? 2 : 0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  try {
    if (command == "dispatcher" && argc == 6)
      return Dispatcher(Number(argv[2]), Number(argv[3]), argv[4], argv[5]);
    if (command == "publish" && argc == 5) return Publish(Number(argv[2]), argv[3], argv[4]);
    if (command == "idle" && argc == 3) return Idle(argv[2]);
    if (command == "mainprocess" && argc == 3) return MainProcess(argv[2]);
  } catch (...) {
    return 99;
  }
  return 64;
}
