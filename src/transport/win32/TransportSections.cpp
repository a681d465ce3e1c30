#include "transport/win32/TransportSections.h"

#include "transport/win32/TransportSystemID.h"
#include "util/Exceptions.h"
#include "util/TextFormat.h"

namespace kw::transport {

namespace {

ThMappedObjectInfo SectionInfo(std::u16string_view AClassName, uint32_t AMappingSize, uint32_t AMappingNameID,
                               std::u16string_view ANameSuffix) {
  return {.MappingName =
              Format(u"TtsMappedObject_%s_%.8X", {AClassName, AMappingNameID}) + std::u16string(ANameSuffix),
          .MappingSize = AMappingSize,
          .LowLevelIntegrity = true};
}

// Only processes of one transport system meet in a global process window section.
std::u16string TransportSystemSuffix() {
  const uint32_t id = TransportSystemID();
  return id == 0 ? std::u16string() : u"_TID" + IntToStr(id);
}

}  // namespace

TtsMappedObject::TtsMappedObject(std::u16string_view AClassName, uint32_t AMappingSize,
                                 uint32_t AMappingNameID, bool AClearMemory, std::u16string_view ANameSuffix)
    : ThMappedObject(SectionInfo(AClassName, AMappingSize, AMappingNameID, ANameSuffix), AClearMemory),
      FMappingNameID(AMappingNameID),
      FMappingSize(AMappingSize) {}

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
    : TtsWinMappedObject(ClassName(), SectionSize(AMemoryStreamSize, HeaderSize), GenerateMappingNameID(),
                         true) {}

TtsDispatcherMappedObject::TtsDispatcherMappedObject(uint32_t AMappingSize, uint32_t AMappingNameID)
    : TtsWinMappedObject(ClassName(), AMappingSize, AMappingNameID, false) {}

TtsWinDispatcherMessageHeader TtsDispatcherMappedObject::MessageHeaderPtr() const {
  CheckHeaderFits();
  return TtsWinDispatcherMessageHeader(Memory());
}

TtsResultMappedObject::TtsResultMappedObject(uint32_t AMemoryStreamSize)
    : TtsWinMappedObject(ClassName(), SectionSize(AMemoryStreamSize, HeaderSize), GenerateMappingNameID(),
                         true) {}

TtsResultMappedObject::TtsResultMappedObject(uint32_t AMappingSize, uint32_t AMappingNameID)
    : TtsWinMappedObject(ClassName(), AMappingSize, AMappingNameID, false) {}

TtsWinResultMessageHeader TtsResultMappedObject::MessageHeaderPtr() const {
  CheckHeaderFits();
  return TtsWinResultMessageHeader(Memory());
}

TtsGlobalProcessWindowMappedObject::TtsGlobalProcessWindowMappedObject()
    : TtsMappedObject(ClassName(), TtsGlobalProcessWindowInfo::Size,
                      static_cast<uint32_t>(::GetCurrentProcessId()), true, TransportSystemSuffix()) {}

TtsGlobalProcessWindowMappedObject::TtsGlobalProcessWindowMappedObject(uint32_t APID)
    : TtsMappedObject(ClassName(), TtsGlobalProcessWindowInfo::Size, APID, false, TransportSystemSuffix()) {}

}  // namespace kw::transport
