#include "metro/win32/ParentProcess.h"

#include <windows.h>

#include <tlhelp32.h>

#include <optional>

#include "util/win32/UniqueHandle.h"

namespace kw::metro {

namespace {

// In the system's 100 ns units; nothing for a process that cannot be asked.
std::optional<ULONGLONG> CreationTime(DWORD AProcessId) {
  const unique_handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, AProcessId));
  if (!process) return std::nullopt;
  FILETIME creation{}, exit{}, kernel{}, user{};
  if (!::GetProcessTimes(process.Get(), &creation, &exit, &kernel, &user)) return std::nullopt;
  return (static_cast<ULONGLONG>(creation.dwHighDateTime) << 32) | creation.dwLowDateTime;
}

}  // namespace

uint32_t QueryParentProcessId(uint32_t AProcessId) {
  const unique_file snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  DWORD parent = 0;
  for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more;
       more = ::Process32NextW(snapshot.Get(), &entry)) {
    if (entry.th32ProcessID == AProcessId) {
      parent = entry.th32ParentProcessID;
      break;
    }
  }
  if (parent == 0 || parent == AProcessId) return 0;
  // The system keeps a process's parent identifier after the parent has ended, and hands
  // identifiers out again: only a process that began before the child can have started it.
  const auto child = CreationTime(AProcessId);
  const auto started = CreationTime(parent);
  if (!child || !started || *started > *child) return 0;
  return parent;
}

}  // namespace kw::metro
