#include "transport/win32/MappedObject.h"

#include <aclapi.h>
#include <sddl.h>
#include <versionhelpers.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <random>

#include "util/Clock.h"
#include "util/Exceptions.h"
#include "util/win32/Win32Error.h"

namespace kw::transport {

namespace {

DWORD PageProtection(ThMappedObjectAccess AAccess) {
  return AAccess == moaRead ? PAGE_READONLY : PAGE_READWRITE;
}

DWORD ViewAccess(ThMappedObjectAccess AAccess) {
  return AAccess == moaRead ? FILE_MAP_READ : FILE_MAP_ALL_ACCESS;
}

// The bytes the system actually mapped at AView: whole pages, so at least what the
// section holds.
size_t MappedViewSize(const void* AView) {
  MEMORY_BASIC_INFORMATION info{};
  if (::VirtualQuery(AView, &info, sizeof(info)) == 0) return 0;
  return info.RegionSize;
}

uint32_t ClampToView(uint64_t ARequested, const void* AView) {
  return static_cast<uint32_t>(std::min<uint64_t>(ARequested, MappedViewSize(AView)));
}

std::mt19937& MappingNameGenerator() {
  // Seeded from the clock as the product has always done, with the process identifier and
  // the performance counter mixed in: two processes started in the same tick would
  // otherwise draw the same numbers and open each other's sections.
  static std::mt19937 generator = [] {
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    std::seed_seq seed{TickCount(), static_cast<uint32_t>(::GetCurrentProcessId()),
                       static_cast<uint32_t>(counter.QuadPart),
                       static_cast<uint32_t>(counter.QuadPart >> 32)};
    return std::mt19937(seed);
  }();
  return generator;
}

std::mutex MappingNameLock;
std::vector<uint32_t> NextMappingNameIDs;
std::atomic<uint64_t> SectionsCreatedCount{0};
std::atomic<int32_t> LiveObjectCount{0};

// The label's access list, made once: its text never changes. The descriptor that holds
// the list is kept for the rest of the run.
PACL LowIntegrityLabelList() {
  static const PACL sacl = []() -> PACL {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"S:(ML;;NW;;;LW)", SDDL_REVISION_1,
                                                                &descriptor, nullptr)) {
      return nullptr;
    }
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL list = nullptr;
    if (!::GetSecurityDescriptorSacl(descriptor, &present, &list, &defaulted) || !present) return nullptr;
    return list;
  }();
  return sacl;
}

}  // namespace

ThMappedObject::ThMappedObject(std::u16string_view AFileName, ThMappedObjectAccess AAccess)
    : ThMappedObject() {
  FAccess = AAccess;
  const std::u16string fileName(AFileName);
  const DWORD desired = AAccess == moaRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  FFileStream = Win32Check(unique_file(::CreateFileW(reinterpret_cast<const wchar_t*>(fileName.c_str()),
                                                     desired, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)),
                           u"CreateFileW");
  LARGE_INTEGER size{};
  Win32Check(::GetFileSizeEx(FFileStream.Get(), &size), u"GetFileSizeEx");
  if (static_cast<uint64_t>(size.QuadPart) > UINT32_MAX) {
    throw EOSError(ERROR_FILE_TOO_LARGE, u"CreateFileMappingW");
  }
  FMappingHandle = Win32Check(
      unique_handle(::CreateFileMappingW(FFileStream.Get(), nullptr, PageProtection(FAccess), 0, 0, nullptr)),
      u"CreateFileMappingW");
  FMemory = Win32Check(unique_view(::MapViewOfFile(FMappingHandle.Get(), ViewAccess(FAccess), 0, 0, 0)),
                       u"MapViewOfFile");
  FMemorySize = ClampToView(static_cast<uint64_t>(size.QuadPart), FMemory.Get());
}

ThMappedObject::ThMappedObject() { ++LiveObjectCount; }

ThMappedObject::ThMappedObject(const ThMappedObjectInfo& AInfo, bool AClearMemory) : ThMappedObject() {
  if (!MapSection(AInfo, AClearMemory)) throw EOSError(ERROR_ALREADY_EXISTS, u"CreateFileMappingW");
}

ThMappedObject::~ThMappedObject() { --LiveObjectCount; }

bool ThMappedObject::MapSection(const ThMappedObjectInfo& AInfo, bool AClearMemory) {
  FAccess = moaReadWrite;
  FMappingName = AInfo.MappingName;
  const wchar_t* name =
      FMappingName.empty() ? nullptr : reinterpret_cast<const wchar_t*>(FMappingName.c_str());
  uint32_t viewSize = 0;
  if (AInfo.Opening == TSectionOpening::OpenExisting) {
    // The creator labelled the section; a handle that only opened it may not relabel it.
    FLowLevelIntegrity = false;
    FMappingHandle = Win32Check(
        unique_handle(::OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name)), u"OpenFileMappingW");
    // The system refuses a view beyond the section's last page: a size the peer claims
    // past that raises here instead of being cut short later.
    viewSize = AInfo.MappingSize;
  } else {
    FLowLevelIntegrity = AInfo.LowLevelIntegrity && ::IsWindowsVistaOrGreater();
    FMappingHandle =
        Win32Check(unique_handle(::CreateFileMappingW(AInfo.hFile, nullptr, PageProtection(FAccess), 0,
                                                      AInfo.MappingSize, name)),
                   u"CreateFileMappingW");
    const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
    if (existed && AInfo.Opening == TSectionOpening::CreateNew) {
      FMappingHandle.Reset();
      return false;
    }
    if (!existed) ++SectionsCreatedCount;
    if (FLowLevelIntegrity) ApplyLowIntegrityLabel(FMappingHandle.Get());
    // A section the system has just made is zero-filled already.
    if (!existed) AClearMemory = false;
  }
  FMemory =
      Win32Check(unique_view(::MapViewOfFile(FMappingHandle.Get(), ViewAccess(FAccess), 0, 0, viewSize)),
                 u"MapViewOfFile");
  FMemorySize = ClampToView(AInfo.MappingSize, FMemory.Get());
  if (AClearMemory) Clear();
  return true;
}

uint32_t ThMappedObject::GenerateMappingNameID() {
  std::uniform_int_distribution<uint32_t> draw(0, 4294948199u);
  std::lock_guard<std::mutex> guard(MappingNameLock);
  if (!NextMappingNameIDs.empty()) {
    const uint32_t next = NextMappingNameIDs.front();
    NextMappingNameIDs.erase(NextMappingNameIDs.begin());
    return next;
  }
  return 19094u + draw(MappingNameGenerator());
}

void ThMappedObject::SetNextMappingNameIDs(std::vector<uint32_t> ANumbers) {
  std::lock_guard<std::mutex> guard(MappingNameLock);
  NextMappingNameIDs = std::move(ANumbers);
}

uint64_t ThMappedObject::SectionsCreated() { return SectionsCreatedCount.load(); }

int32_t ThMappedObject::LiveObjects() { return LiveObjectCount.load(); }

void ThMappedObject::Clear() {
  // A read-only view would fault on the first byte written.
  if (FMemory && FMemorySize != 0 && FAccess == moaReadWrite) std::memset(FMemory.Get(), 0, FMemorySize);
}

unique_handle ThMappedObject::CloneMappingHandle() const {
  unique_handle clone;
  if (!FMappingHandle) return clone;
  const HANDLE process = ::GetCurrentProcess();
  // A failed duplication gives no clone, as when there is no section, rather than an error:
  // the section then lives only as long as this object.
  if (!::DuplicateHandle(process, FMappingHandle.Get(), process, clone.Put(), 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
    clone.Release();
  }
  return clone;
}

void ApplyLowIntegrityLabel(HANDLE AObject) noexcept {
  if (const PACL sacl = LowIntegrityLabelList()) {
    ::SetSecurityInfo(AObject, SE_KERNEL_OBJECT, LABEL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, sacl);
  }
}

}  // namespace kw::transport
