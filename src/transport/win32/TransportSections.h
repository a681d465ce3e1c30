#pragma once

#include <cstdint>
#include <string_view>

#include "transport/win32/MappedObject.h"
#include "transport/win32/SectionRecords.h"

namespace kw::transport {

// Constructor tags for a section of a given number: one that must exist already (what a
// peer names), or one that must not (what this process answers into).
struct TExistingSection {
  explicit TExistingSection() = default;
};
struct TNewSection {
  explicit TNewSection() = default;
};
inline constexpr TExistingSection ExistingSection{};
inline constexpr TNewSection NewSection{};

// A paging-file section named after its class and a number, so that the peer can open it
// knowing only the number and the size: "TtsMappedObject_" + the final class's
// ClassName() + "_" + the number as 8 upper-case hexadecimal digits. Sections of
// different classes never meet. Every transport section carries the low-integrity label.
class TtsMappedObject : public ThMappedObject {
 public:
  uint32_t MappingNameID() const { return FMappingNameID; }
  uint32_t MappingSize() const { return FMappingSize; }

 protected:
  // A new section of AClassName under a freshly drawn number; a number some live section
  // already uses is drawn again, so that no other exchange's section is ever touched.
  TtsMappedObject(std::u16string_view AClassName, uint32_t AMappingSize);
  // The section of AClassName numbered AMappingNameID, with ANameSuffix after the number,
  // reached as AOpening says; with AClearMemory an existing section is zero-filled.
  TtsMappedObject(std::u16string_view AClassName, uint32_t AMappingSize, uint32_t AMappingNameID,
                  TSectionOpening AOpening, bool AClearMemory, std::u16string_view ANameSuffix = {});

 private:
  uint32_t FMappingNameID;
  uint32_t FMappingSize;
};

// A transport section: a header of MessageHeaderSize bytes, then the payload.
class TtsWinMappedObject : public TtsMappedObject {
 public:
  virtual uint32_t MessageHeaderSize() const = 0;

  // The payload area behind the header; empty when the section is no larger than a header.
  uint8_t* MemoryStreamPtr() const { return Bytes() + MessageHeaderSize(); }
  uint32_t MemoryStreamSize() const;

 protected:
  using TtsMappedObject::TtsMappedObject;

  // Header plus payload; a payload too large for a 32-bit section size raises an error
  // instead of wrapping round to a small section.
  static uint32_t SectionSize(uint32_t AMemoryStreamSize, uint32_t AMessageHeaderSize);

  // Raises an error when the section cannot hold the header.
  void CheckHeaderFits() const;
};

// Carries one message from sender to receiver.
class TtsDispatcherMappedObject final : public TtsWinMappedObject {
 public:
  static constexpr uint32_t HeaderSize = TtsWinDispatcherMessageHeader::Size;

  // A new zero-filled section with a fresh number for a payload of AMemoryStreamSize bytes.
  explicit TtsDispatcherMappedObject(uint32_t AMemoryStreamSize);
  // The section of that number, AMappingSize bytes with the header; when none exists, a
  // new zero-filled one. Not cleared.
  TtsDispatcherMappedObject(uint32_t AMappingSize, uint32_t AMappingNameID);
  // The peer's section of that number, AMappingSize bytes with the header; raises EOSError
  // when no such section exists or it is smaller than that.
  TtsDispatcherMappedObject(TExistingSection, uint32_t AMappingSize, uint32_t AMappingNameID);

  static constexpr std::u16string_view ClassName() { return u"TtsDispatcherMappedObject"; }
  uint32_t MessageHeaderSize() const override { return HeaderSize; }

  // Raises an error when the section is smaller than the header.
  TtsWinDispatcherMessageHeader MessageHeaderPtr() const;
};

// Carries the receiver's result back to the sender.
class TtsResultMappedObject final : public TtsWinMappedObject {
 public:
  static constexpr uint32_t HeaderSize = TtsWinResultMessageHeader::Size;

  explicit TtsResultMappedObject(uint32_t AMemoryStreamSize);
  TtsResultMappedObject(uint32_t AMappingSize, uint32_t AMappingNameID);
  // A new section of the number the sender chose, for a payload of AMemoryStreamSize
  // bytes; raises EOSError when a section of that number exists already.
  TtsResultMappedObject(TNewSection, uint32_t AMemoryStreamSize, uint32_t AMappingNameID);
  // The peer's result section, as for the dispatcher section above.
  TtsResultMappedObject(TExistingSection, uint32_t AMappingSize, uint32_t AMappingNameID);

  static constexpr std::u16string_view ClassName() { return u"TtsResultMappedObject"; }
  uint32_t MessageHeaderSize() const override { return HeaderSize; }

  TtsWinResultMessageHeader MessageHeaderPtr() const;
};

// The 4-byte section in which a process publishes its transport window, numbered by its
// process identifier; its name ends in "_TID" and the transport system identifier in
// decimal once that is set, so that only processes of one transport system meet.
class TtsGlobalProcessWindowMappedObject final : public TtsMappedObject {
 public:
  // The own process's section, cleared.
  TtsGlobalProcessWindowMappedObject();
  // The section of process APID, not cleared; a process that never published one gets a
  // new zero-filled section, which reads as no window.
  explicit TtsGlobalProcessWindowMappedObject(uint32_t APID);
  // The section process APID published; raises EOSError when there is none.
  TtsGlobalProcessWindowMappedObject(TExistingSection, uint32_t APID);

  static constexpr std::u16string_view ClassName() { return u"TtsGlobalProcessWindowMappedObject"; }

  TtsGlobalProcessWindowInfo Info() const { return TtsGlobalProcessWindowInfo(Memory()); }
};

}  // namespace kw::transport
