#include "transport/win32/TransportSections.h"

#include "transport/win32/TransportSystemID.h"
#include "util/Exceptions.h"
#include "util/TextFormat.h"

namespace kw::transport {

TtsMappedObject::TtsMappedObject(uint32_t AMappingSize)
    : FMappingNameID(GenerateMappingNameID()), FMappingSize(AMappingSize) {}

TtsMappedObject::TtsMappedObject(uint32_t AMappingSize, uint32_t AMappingNameID)
    : FMappingNameID(AMappingNameID), FMappingSize(AMappingSize) {}

void TtsMappedObject::GetMappingInfo(ThMappedObjectInfo& AInfo) {
  AInfo.MappingName = Format(u"TtsMappedObject_%s_%.8X", {ClassName(), FMappingNameID});
  AInfo.MappingSize = FMappingSize;
  AInfo.LowLevelIntegrity = true;
}

uint32_t TtsWinMappedObject::MemoryStreamSize() const {
  const uint32_t header = MessageHeaderSize();
  return MemorySize() > header ? MemorySize() - header : 0;
}

uint32_t TtsWinMappedObject::SectionSize(uint32_t AMemoryStreamSize, uint32_t AMessageHeaderSize) {
  if (AMemoryStreamSize > UINT32_MAX - AMessageHeaderSize) {
    throw Exception(
        Format(u"Payload of %u bytes too large for a shared-memory section", {AMemoryStreamSize}));
  }
  return AMemoryStreamSize + AMessageHeaderSize;
}

void TtsWinMappedObject::CheckHeaderFits() const {
  if (MemorySize() < MessageHeaderSize()) {
    throw Exception(Format(u"Section %s of %u bytes holds no message header", {MappingName(), MemorySize()}));
  }
}

TtsDispatcherMappedObject::TtsDispatcherMappedObject(uint32_t AMemoryStreamSize)
    : TtsWinMappedObject(SectionSize(AMemoryStreamSize, HeaderSize)) {
  Open(true);
}

TtsDispatcherMappedObject::TtsDispatcherMappedObject(uint32_t AMappingSize, uint32_t AMappingNameID)
    : TtsWinMappedObject(AMappingSize, AMappingNameID) {
  Open(false);
}

TtsWinDispatcherMessageHeader TtsDispatcherMappedObject::MessageHeaderPtr() const {
  CheckHeaderFits();
  return TtsWinDispatcherMessageHeader(Memory());
}

TtsResultMappedObject::TtsResultMappedObject(uint32_t AMemoryStreamSize)
    : TtsWinMappedObject(SectionSize(AMemoryStreamSize, HeaderSize)) {
  Open(true);
}

TtsResultMappedObject::TtsResultMappedObject(uint32_t AMappingSize, uint32_t AMappingNameID)
    : TtsWinMappedObject(AMappingSize, AMappingNameID) {
  Open(false);
}

TtsWinResultMessageHeader TtsResultMappedObject::MessageHeaderPtr() const {
  CheckHeaderFits();
  return TtsWinResultMessageHeader(Memory());
}

TtsGlobalProcessWindowMappedObject::TtsGlobalProcessWindowMappedObject()
    : TtsMappedObject(TtsGlobalProcessWindowInfo::Size, static_cast<uint32_t>(::GetCurrentProcessId())) {
  Open(true);
}

TtsGlobalProcessWindowMappedObject::TtsGlobalProcessWindowMappedObject(uint32_t APID)
    : TtsMappedObject(TtsGlobalProcessWindowInfo::Size, APID) {
  Open(false);
}

void TtsGlobalProcessWindowMappedObject::GetMappingInfo(ThMappedObjectInfo& AInfo) {
  TtsMappedObject::GetMappingInfo(AInfo);
  if (const uint32_t id = TransportSystemID(); id != 0) AInfo.MappingName += u"_TID" + IntToStr(id);
}

}  // namespace kw::transport
