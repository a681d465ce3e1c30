#include "transport/win32/TransportSections.h"

#include "transport/win32/TransportSystemID.h"
#include "util/Exceptions.h"
#include "util/TextFormat.h"

namespace kw::transport {

namespace {

ThMappedObjectInfo SectionInfo(std::u16string_view AClassName, uint32_t AMappingSize, uint32_t AMappingNameID,
                               TSectionOpening AOpening, std::u16string_view ANameSuffix = {}) {
  return {.MappingName =
              Format(u"TtsMappedObject_%s_%.8X", {AClassName, AMappingNameID}) + std::u16string(ANameSuffix),
          .MappingSize = AMappingSize,
          .LowLevelIntegrity = true,
          .Opening = AOpening};
}

// Draws for a free number this often before it gives up; with 2^32 numbers and a handful
// of live sections, a second draw is already rare.
constexpr int MaxNumberDraws = 16;

// Only processes of one transport system meet in a global process window section.
std::u16string TransportSystemSuffix() {
  const uint32_t id = TransportSystemID();
  return id == 0 ? std::u16string() : u"_TID" + IntToStr(id);
}

}  // namespace

TtsMappedObject::TtsMappedObject(std::u16string_view AClassName, uint32_t AMappingSize)
    : FMappingNameID(0), FMappingSize(AMappingSize) {
  for (int draw = 0; draw < MaxNumberDraws; ++draw) {
    FMappingNameID = GenerateMappingNameID();
    if (MapSection(SectionInfo(AClassName, AMappingSize, FMappingNameID, TSectionOpening::CreateNew), false))
      return;
  }
  throw EOSError(ERROR_ALREADY_EXISTS, u"CreateFileMappingW");
}

TtsMappedObject::TtsMappedObject(std::u16string_view AClassName, uint32_t AMappingSize,
                                 uint32_t AMappingNameID, TSectionOpening AOpening, bool AClearMemory,
                                 std::u16string_view ANameSuffix)
    : ThMappedObject(SectionInfo(AClassName, AMappingSize, AMappingNameID, AOpening, ANameSuffix),
                     AClearMemory),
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
    : TtsWinMappedObject(ClassName(), SectionSize(AMemoryStreamSize, HeaderSize)) {}

TtsDispatcherMappedObject::TtsDispatcherMappedObject(uint32_t AMappingSize, uint32_t AMappingNameID)
    : TtsWinMappedObject(ClassName(), AMappingSize, AMappingNameID, TSectionOpening::CreateOrOpen, false) {}

TtsDispatcherMappedObject::TtsDispatcherMappedObject(TExistingSection, uint32_t AMappingSize,
                                                     uint32_t AMappingNameID)
    : TtsWinMappedObject(ClassName(), AMappingSize, AMappingNameID, TSectionOpening::OpenExisting, false) {}

TtsWinDispatcherMessageHeader TtsDispatcherMappedObject::MessageHeaderPtr() const {
  CheckHeaderFits();
  return TtsWinDispatcherMessageHeader(Memory());
}

TtsResultMappedObject::TtsResultMappedObject(uint32_t AMemoryStreamSize)
    : TtsWinMappedObject(ClassName(), SectionSize(AMemoryStreamSize, HeaderSize)) {}

TtsResultMappedObject::TtsResultMappedObject(uint32_t AMappingSize, uint32_t AMappingNameID)
    : TtsWinMappedObject(ClassName(), AMappingSize, AMappingNameID, TSectionOpening::CreateOrOpen, false) {}

TtsResultMappedObject::TtsResultMappedObject(TNewSection, uint32_t AMemoryStreamSize, uint32_t AMappingNameID)
    : TtsWinMappedObject(ClassName(), SectionSize(AMemoryStreamSize, HeaderSize), AMappingNameID,
                         TSectionOpening::CreateNew, false) {}

TtsResultMappedObject::TtsResultMappedObject(TExistingSection, uint32_t AMappingSize, uint32_t AMappingNameID)
    : TtsWinMappedObject(ClassName(), AMappingSize, AMappingNameID, TSectionOpening::OpenExisting, false) {}

TtsWinResultMessageHeader TtsResultMappedObject::MessageHeaderPtr() const {
  CheckHeaderFits();
  return TtsWinResultMessageHeader(Memory());
}

TtsGlobalProcessWindowMappedObject::TtsGlobalProcessWindowMappedObject()
    : TtsMappedObject(ClassName(), TtsGlobalProcessWindowInfo::Size,
                      static_cast<uint32_t>(::GetCurrentProcessId()), TSectionOpening::CreateOrOpen, true,
                      TransportSystemSuffix()) {}

TtsGlobalProcessWindowMappedObject::TtsGlobalProcessWindowMappedObject(uint32_t APID)
    : TtsMappedObject(ClassName(), TtsGlobalProcessWindowInfo::Size, APID, TSectionOpening::CreateOrOpen,
                      false, TransportSystemSuffix()) {}

TtsGlobalProcessWindowMappedObject::TtsGlobalProcessWindowMappedObject(TExistingSection, uint32_t APID)
    : TtsMappedObject(ClassName(), TtsGlobalProcessWindowInfo::Size, APID, TSectionOpening::OpenExisting,
                      false, TransportSystemSuffix()) {}

}  // namespace kw::transport
