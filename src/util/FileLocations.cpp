#include "util/FileLocations.h"

#include <map>
#include <mutex>

#include "util/PlatformServices.h"

namespace kw {

namespace {

// Several threads may ask first (the first traced line looks the profile up).
std::mutex CacheLock;
std::u16string CachedExecutablePath;
std::map<TSpecialFolderID, std::u16string> CachedFolders;
std::u16string CachedProgramFiles;

}  // namespace

std::u16string IncludeTrailingPathDelimiter(std::u16string_view APath) {
  std::u16string path(APath);
  if (!path.empty() && path.back() != PathDelimiter) path += PathDelimiter;
  return path;
}

std::u16string ExecutablePath() {
  std::lock_guard lock(CacheLock);
  if (CachedExecutablePath.empty()) CachedExecutablePath = platform::ModuleFileName();
  return CachedExecutablePath;
}

std::u16string SpecialFolder(TSpecialFolderID AFolder) {
  std::lock_guard lock(CacheLock);
  std::u16string& slot = CachedFolders[AFolder];
  if (slot.empty()) slot = IncludeTrailingPathDelimiter(platform::SpecialFolder(AFolder));
  return slot;
}

std::u16string ProfileFolder() { return SpecialFolder(TSpecialFolderID::Profile); }

std::u16string ProgramFilesFolder() {
  {
    std::lock_guard lock(CacheLock);
    if (!CachedProgramFiles.empty()) return CachedProgramFiles;
  }
  std::u16string folder = SpecialFolder(TSpecialFolderID::ProgramFiles);
  if (folder.empty() || !platform::DirectoryExists(folder)) {
    const std::u16string windows = SpecialFolder(TSpecialFolderID::Windows);
    // "C:\Windows\" gives "C:\Program Files\".
    const size_t drive = windows.find(u':');
    folder = drive == std::u16string::npos ? std::u16string()
                                           : windows.substr(0, drive + 2) + u"Program Files" + PathDelimiter;
  }
  std::lock_guard lock(CacheLock);
  CachedProgramFiles = folder;
  return folder;
}

void ResetFileLocationCaches() {
  std::lock_guard lock(CacheLock);
  CachedExecutablePath.clear();
  CachedFolders.clear();
  CachedProgramFiles.clear();
}

}  // namespace kw
