#include "support/win32/LinuxProcess.h"

#include <windows.h>

#include <cwctype>
#include <random>
#include <vector>

#include "support/win32/WholeFile.h"
#include "util/TextFormat.h"
#include "util/win32/UniqueHandle.h"

namespace kw::test {

namespace {

const wchar_t* W(const std::u16string& AText) { return reinterpret_cast<const wchar_t*>(AText.c_str()); }

// A file of a random name in AFolder while it lives: no other folder holds one of its name,
// whatever else runs on the machine.
class TMarker {
 public:
  explicit TMarker(std::u16string_view AFolder) {
    std::random_device seed;
    FName = Format(u"kw-linux-process-%.8x%.8x.marker",
                   {static_cast<uint32_t>(seed()), static_cast<uint32_t>(seed())});
    // Deleted when the handle closes, on every path.
    FFile.Reset(::CreateFileW(W(std::u16string(AFolder) + u"\\" + FName), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  }
  const std::u16string& Name() const { return FName; }
  bool IsValid() const { return static_cast<bool>(FFile); }

 private:
  std::u16string FName;
  unique_file FFile;
};

}  // namespace

std::u16string LinuxProcFolder(uint32_t ALinuxPid) { return Format(u"Z:\\proc\\%u", {ALinuxPid}); }

std::optional<uint32_t> LinuxProcessIn(std::u16string_view AFolder, std::string_view AImageName) {
  const TMarker marker(AFolder);
  if (!marker.IsValid()) return std::nullopt;
  std::vector<uint32_t> found;
  WIN32_FIND_DATAW entry;
  const HANDLE search = ::FindFirstFileW(L"Z:\\proc\\*", &entry);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  do {
    if (!std::iswdigit(entry.cFileName[0])) continue;
    const uint32_t pid = static_cast<uint32_t>(std::wcstoul(entry.cFileName, nullptr, 10));
    // cwd is Linux's link to the process's working folder, whoever follows it.
    const std::u16string folder = LinuxProcFolder(pid);
    if (::GetFileAttributesW(W(folder + u"\\cwd\\" + marker.Name())) == INVALID_FILE_ATTRIBUTES) continue;
    if (ReadWholeFile(W(folder + u"\\cmdline")).find(AImageName) != std::string::npos) found.push_back(pid);
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  if (found.size() != 1) return std::nullopt;
  return found.front();
}

}  // namespace kw::test
