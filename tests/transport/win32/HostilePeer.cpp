// A peer that sends the agent's transport window what no transport would: the other
// process of the hostile-input tests.
//   hostile_peer AGENT_PID RESULT_FILE FORM_WINDOW HANDLE_VALUE
// Writes one JSON line per case to RESULT_FILE: whether the send went through and what the
// agent left in the section's header. FORM_WINDOW is another window of the agent's thread,
// HANDLE_VALUE a handle open in the agent that is no clone of the transport's.
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "WinTestMessages.h"
#include "transport/win32/SectionPayload.h"
#include "transport/win32/TransportSections.h"
#include "transport/win32/TransportSystemID.h"
#include "transport/win32/WinDispatcher.h"
#include "transport/win32/WindowMessages.h"
#include "util/win32/HandleValue.h"

namespace {

using namespace kw;
using namespace kw::transport;
using nlohmann::json;

constexpr UINT SendTimeout = 10000;

class THostilePeer {
 public:
  THostilePeer(uint32_t AAgentPID, const char* AResultFile) : FAgentPID(AAgentPID), FResults(AResultFile) {}

  HWND Target() const { return TtsGlobalProcessWindowDispatcher::CreateFromPID(FAgentPID).DestinationWnd(); }

  // A section as a sender makes it for a request with that Url; AClassName replaces the
  // class name the payload starts with.
  static std::unique_ptr<TtsDispatcherMappedObject> Section(std::u16string_view AUrl,
                                                            std::u16string_view AClassName = {}) {
    test::TWinTestRequest message;
    message.Url->SetValue(AUrl);
    const uint32_t blockSize = MessagePayloadSize(message, TPayloadKind::PropertiesOnly);
    const std::string className =
        AClassName.empty() ? "TWinTestRequest" : std::string(AClassName.begin(), AClassName.end());
    auto section =
        std::make_unique<TtsDispatcherMappedObject>(static_cast<uint32_t>(4 + className.size()) + blockSize);
    uint8_t* payload = section->MemoryStreamPtr();
    StoreLittleEndian(payload, static_cast<uint32_t>(className.size()));
    std::copy(className.begin(), className.end(), payload + 4);
    WriteMessagePayload(message, TPayloadKind::PropertiesOnly, payload + 4 + className.size(), blockSize);
    TtsWinDispatcherMessageHeader header = section->MessageHeaderPtr();
    header.SetSignature(TtsWinDispatcherMessageHeader::SignatureValue);
    header.SetVersion(TtsWinDispatcherMessageHeader::VersionValue);
    header.SetTransportSystemID(KeywardTransportSystemID);
    header.SetResultMappingNameID(ThMappedObject::GenerateMappingNameID());
    return section;
  }

  // Sends AMessage with the two values to the agent's transport window and records the outcome.
  void Send(const char* ACase, UINT AMessage, WPARAM AWParam, LPARAM ALParam,
            const TtsDispatcherMappedObject* ASection = nullptr) {
    DWORD_PTR reply = 0;
    const bool sent =
        ::SendMessageTimeoutW(Target(), AMessage, AWParam, ALParam, SMTO_NORMAL, SendTimeout, &reply) != 0;
    json result = {{"case", ACase}, {"sent", sent}};
    if (ASection) {
      const TtsWinDispatcherMessageHeader header = ASection->MessageHeaderPtr();
      result["dispatched"] = header.SendMessageDispatched();
      result["resultSize"] = header.ResultMappingSize();
    }
    Write(result);
  }
  void Dispatch(const char* ACase, const TtsDispatcherMappedObject& ASection, WPARAM AWParam,
                LPARAM ALParam) {
    Send(ACase, WindowMessages().Dispatch, AWParam, ALParam, &ASection);
  }
  void Dispatch(const char* ACase, const TtsDispatcherMappedObject& ASection) {
    Dispatch(ACase, ASection, ASection.MappingNameID(), ASection.MemorySize());
  }

  void Write(const json& AResult) {
    FResults << AResult.dump() << "\n";
    FResults.flush();
  }

 private:
  uint32_t FAgentPID;
  std::ofstream FResults;
};

int Run(uint32_t AAgentPID, const char* AResultFile, HWND AForm, uint32_t AHandleValue) {
  SetTransportSystemID(KeywardTransportSystemID);
  test::RegisterWinTestMessages();
  THostilePeer peer(AAgentPID, AResultFile);
  const TtsWindowMessages& messages = WindowMessages();

  peer.Dispatch("proper", *THostilePeer::Section(u"before"));

  const auto small = THostilePeer::Section(u"small");
  peer.Dispatch("lParam below the header", *small, small->MappingNameID(),
                TtsDispatcherMappedObject::HeaderSize - 1);
  const auto beyond = THostilePeer::Section(u"beyond");
  peer.Dispatch("lParam beyond the section", *beyond, beyond->MappingNameID(), beyond->MemorySize() + 8192);
  const auto wide = THostilePeer::Section(u"wide");
  peer.Dispatch("number wider than 32 bits", *wide, wide->MappingNameID() | (WPARAM{1} << 32),
                wide->MemorySize());
  peer.Dispatch("size wider than 32 bits", *wide, wide->MappingNameID(),
                (LPARAM{1} << 32) | wide->MemorySize());
  // Numbers nobody created, one with a size that would commit a gigabyte.
  peer.Send("number nobody created", messages.Dispatch, ThMappedObject::GenerateMappingNameID(), 0x40000000);
  peer.Send("number nobody created, largest size", messages.Dispatch, ThMappedObject::GenerateMappingNameID(),
            0xFFFFFFFF);

  const auto signature = THostilePeer::Section(u"signature");
  signature->MessageHeaderPtr().SetSignature(0x0000B72CDA640EA2);
  peer.Dispatch("wrong signature", *signature);
  const auto version = THostilePeer::Section(u"version");
  version->MessageHeaderPtr().SetVersion(2);
  peer.Dispatch("wrong version", *version);
  const auto identifier = THostilePeer::Section(u"identifier");
  identifier->MessageHeaderPtr().SetTransportSystemID(KeywardTransportSystemID + 1);
  peer.Dispatch("wrong transport system", *identifier);

  const auto truncated = THostilePeer::Section(u"truncated");
  peer.Dispatch("truncated block", *truncated, truncated->MappingNameID(), truncated->MemorySize() - 3);
  const auto unknown = THostilePeer::Section(u"unknown", u"TNoSuchMessage");
  peer.Dispatch("unknown class", *unknown);

  const HWND transportWindow = peer.Target();
  peer.Send("destroy request for another window", messages.DestroyWindowHandle,
            reinterpret_cast<WPARAM>(AForm), 0);
  peer.Send("destroy request for the transport window", messages.DestroyWindowHandle,
            reinterpret_cast<WPARAM>(transportWindow), 0);
  peer.Send("destroy request for nothing", messages.DestroyWindowHandle, 0x1234, 0);
  peer.Send("destroy-clone of a handle that is no clone", messages.DestroyMappingClone, AHandleValue, 0);
  peer.Send("shutdown", messages.Shutdown, 0, 0);

  // The agent must still answer, on whatever window it now publishes.
  peer.Write({{"case", "window after"},
              {"window", HandleToUInt32(peer.Target())},
              {"before", HandleToUInt32(transportWindow)}});
  test::TWinTestRequest after;
  after.Url->SetValue(u"after");
  const bool ok = TtsGlobalProcessWindowDispatcher::CreateFromPID(AAgentPID).Dispatch(&after);
  peer.Write({{"case", "proper after"}, {"sent", ok}});
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 64;
  try {
    return Run(static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 0)), argv[2],
               kw::WindowFromUInt32(static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 0))),
               static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 0)));
  } catch (...) {
    return 99;
  }
}
