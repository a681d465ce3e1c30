#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/win32/UniqueHandle.h"

namespace kw::transport {

enum ThMappedObjectAccess : uint8_t { moaRead = 0, moaReadWrite = 1 };

// How a named section is reached.
enum class TSectionOpening : uint8_t {
  // Creates the section, or opens the one of that name when it exists.
  CreateOrOpen,
  // Creates a section of that name that did not exist before: a new section, zero-filled
  // by the system.
  CreateNew,
  // Opens only a section that exists, and maps no more than MappingSize bytes of it: what
  // comes from a peer never creates a section, nor a view larger than the section.
  OpenExisting,
};

// The section a subclass wants, handed to the base constructor; never shared. hFile is
// INVALID_HANDLE_VALUE for a section in the paging file.
struct ThMappedObjectInfo {
  HANDLE hFile = INVALID_HANDLE_VALUE;
  std::u16string MappingName;
  uint32_t MappingSize = 0;
  bool LowLevelIntegrity = false;
  TSectionOpening Opening = TSectionOpening::CreateOrOpen;
};

// One section and one view of all of it, both owned. A section that cannot be created or
// mapped raises EOSError from the constructor, so an object that exists always has a view
// to write through.
class ThMappedObject {
 public:
  // Maps the whole of an existing file (its current size), unnamed. An empty file cannot
  // be mapped and raises EOSError like any other refusal.
  ThMappedObject(std::u16string_view AFileName, ThMappedObjectAccess AAccess);
  virtual ~ThMappedObject();
  ThMappedObject(const ThMappedObject&) = delete;
  ThMappedObject& operator=(const ThMappedObject&) = delete;

  void* Memory() const { return FMemory.Get(); }
  uint8_t* Bytes() const { return static_cast<uint8_t*>(FMemory.Get()); }
  // The size asked for, but never more than the view the system mapped: opening an
  // existing, smaller section maps only that section.
  uint32_t MemorySize() const { return FMemorySize; }
  ThMappedObjectAccess Access() const { return FAccess; }
  // The section's name; empty for a file-backed object.
  const std::u16string& MappingName() const { return FMappingName; }
  bool LowLevelIntegrity() const { return FLowLevelIntegrity; }
  // The section handle, still owned by this object.
  HANDLE MappingHandle() const { return FMappingHandle.Get(); }

  // A number from 19094 to 4294967293 from the process's generator, seeded once.
  static uint32_t GenerateMappingNameID();
  // For tests: the next numbers GenerateMappingNameID hands out, in order, before it draws
  // again, so that collisions and numbers of 2^31 and above happen on purpose.
  static void SetNextMappingNameIDs(std::vector<uint32_t> ANumbers);

  // How many sections this process has created so far, and how many mapped objects are
  // alive: what tests and the reference main process watch for growth.
  static uint64_t SectionsCreated();
  static int32_t LiveObjects();

  // Zero-fills MemorySize bytes of a writable view.
  void Clear();

  // A second handle of the section in this process (empty when there is none), which
  // keeps the section alive after this object has gone. The label belongs to the section,
  // so the clone shares it. Its value goes to the peer only as an identifier to hand back.
  unique_handle CloneMappingHandle() const;

 protected:
  // Reaches the section AInfo describes as AInfo.Opening says, read-write; with
  // AClearMemory the view is zero-filled. CreateOrOpen maps the whole section, and an
  // existing section's size is then what it is. Raises EOSError when the section cannot be
  // reached, also when CreateNew finds one of that name (ERROR_ALREADY_EXISTS).
  ThMappedObject(const ThMappedObjectInfo& AInfo, bool AClearMemory);
  // No section yet: the subclass calls MapSection.
  ThMappedObject();
  // What the constructor above does; false, with nothing held, when CreateNew finds a
  // section of that name.
  bool MapSection(const ThMappedObjectInfo& AInfo, bool AClearMemory);

 private:
  unique_file FFileStream;
  ThMappedObjectAccess FAccess = moaReadWrite;
  unique_handle FMappingHandle;
  unique_view FMemory;
  uint32_t FMemorySize = 0;
  bool FLowLevelIntegrity = false;
  std::u16string FMappingName;
};

// Gives a kernel object the low-integrity mandatory label "S:(ML;;NW;;;LW)" (no write-up),
// so that less privileged processes may open it. Failures are ignored: the object then
// keeps the label it had.
void ApplyLowIntegrityLabel(HANDLE AObject) noexcept;

}  // namespace kw::transport
