#include <windows.h>

#include <shlobj.h>

#include <algorithm>

#include "util/DateTime.h"
#include "util/PlatformServices.h"
#include "util/win32/UniqueHandle.h"

// Every service reports a failure in its result (empty, false or null), as
// PlatformServices.h states, and raises nothing: the log file and the folder lookups carry
// on without what the system refused.
namespace kw::platform {

namespace {

const wchar_t* Wide(const std::u16string& APath) { return reinterpret_cast<const wchar_t*>(APath.c_str()); }

}  // namespace

uint32_t TickCount() { return ::GetTickCount(); }

TDateTime LocalNow() {
  SYSTEMTIME t{};
  ::GetLocalTime(&t);
  return EncodeDateTime({t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds});
}

uint32_t CurrentThreadId() { return ::GetCurrentThreadId(); }

std::string UnicodeToAnsi(std::u16string_view AText) {
  if (AText.empty()) return {};
  const auto* text = reinterpret_cast<const wchar_t*>(AText.data());
  const int length = static_cast<int>(AText.size());
  // No best-fit mapping: a character the code page cannot hold becomes its default character.
  const int size =
      ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string out(size, '\0');
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, length, out.data(), size, nullptr, nullptr);
  return out;
}

std::u16string AnsiToUnicode(std::string_view ABytes) {
  if (ABytes.empty()) return {};
  const int length = static_cast<int>(ABytes.size());
  const int size = ::MultiByteToWideChar(CP_ACP, 0, ABytes.data(), length, nullptr, 0);
  if (size <= 0) return {};
  std::u16string out(size, u'\0');
  ::MultiByteToWideChar(CP_ACP, 0, ABytes.data(), length, reinterpret_cast<wchar_t*>(out.data()), size);
  return out;
}

std::u16string CommandLine() { return reinterpret_cast<const char16_t*>(::GetCommandLineW()); }

std::u16string ModuleFileName() {
  std::u16string path(MAX_PATH, u'\0');
  while (true) {
    const DWORD length = ::GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(path.data()),
                                              static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A full buffer means the name may have been cut: try again with more room.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

namespace {

int Csidl(TSpecialFolderID AFolder) {
  switch (AFolder) {
    case TSpecialFolderID::Profile:
      return CSIDL_PROFILE;
    case TSpecialFolderID::ProgramFiles:
      return CSIDL_PROGRAM_FILES;
    case TSpecialFolderID::Windows:
      return CSIDL_WINDOWS;
  }
  return -1;
}

}  // namespace

std::u16string SpecialFolder(TSpecialFolderID AFolder) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, Csidl(AFolder), nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return reinterpret_cast<const char16_t*>(path);
}

bool DirectoryExists(std::u16string_view APath) {
  const std::u16string path(APath);
  const DWORD attributes = ::GetFileAttributesW(Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

class TWin32SharedReadFile final : public TSharedReadFile {
 public:
  explicit TWin32SharedReadFile(unique_file AFile) : FFile(std::move(AFile)) {}

  int64_t Size() override {
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(FFile.Get(), &size) ? size.QuadPart : -1;
  }
  bool Append(const void* AData, size_t ASize) override {
    // Nobody else may write the file while it is open: after a whole write the position is
    // still its end, and only the first write, or one after a failure, needs to seek.
    LARGE_INTEGER zero{};
    if (!FAtEnd && !::SetFilePointerEx(FFile.Get(), zero, nullptr, FILE_END)) return false;
    FAtEnd = false;
    const auto* bytes = static_cast<const char*>(AData);
    while (ASize > 0) {
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(ASize, 1u << 30));
      DWORD written = 0;
      if (!::WriteFile(FFile.Get(), bytes, chunk, &written, nullptr) || written == 0) return false;
      bytes += written;
      ASize -= written;
    }
    FAtEnd = true;
    return true;
  }
  bool Flush() override { return ::FlushFileBuffers(FFile.Get()) != 0; }

 private:
  unique_file FFile;
  bool FAtEnd = false;
};

}  // namespace

bool FileExists(std::u16string_view APath) {
  const std::u16string path(APath);
  const DWORD attributes = ::GetFileAttributesW(Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDirectories(std::u16string_view APath) {
  std::u16string path(APath);
  while (!path.empty() && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
  if (path.empty()) return false;
  if (DirectoryExists(path)) return true;
  const size_t parent = path.find_last_of(u"\\/");
  // A drive ("C:") or a share root has no parent to make.
  if (parent != std::u16string::npos && parent > 0 && path[parent - 1] != u':' &&
      !ForceDirectories(path.substr(0, parent))) {
    return false;
  }
  // ERROR_ALREADY_EXISTS may mean a folder made meanwhile or a file of that name.
  return ::CreateDirectoryW(Wide(path), nullptr) || DirectoryExists(path);
}

bool DeleteFileForced(std::u16string_view APath) {
  const std::u16string path(APath);
  const DWORD attributes = ::GetFileAttributesW(Wide(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if (attributes & FILE_ATTRIBUTE_READONLY)
    ::SetFileAttributesW(Wide(path), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (::DeleteFileW(Wide(path))) return true;
  ::SetFileAttributesW(Wide(path), attributes);
  return false;
}

bool CreateFileWithContent(std::u16string_view APath, const void* AData, size_t ASize) {
  const std::u16string path(APath);
  unique_file file(
      ::CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  if (::WriteFile(file.Get(), AData, static_cast<DWORD>(ASize), &written, nullptr) && written == ASize)
    return true;
  // A file without its content would be taken for a complete one later.
  file.Reset();
  ::DeleteFileW(Wide(path));
  return false;
}

std::unique_ptr<TSharedReadFile> OpenSharedReadFile(std::u16string_view APath) {
  const std::u16string path(APath);
  unique_file file(::CreateFileW(Wide(path), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return nullptr;
  return std::make_unique<TWin32SharedReadFile>(std::move(file));
}

namespace {

// The first character of a locale text, or AFallback when the locale has none.
char16_t LocaleChar(LCTYPE AType, char16_t AFallback) {
  wchar_t text[8] = {};
  if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, AType, text, 8) < 2) return AFallback;
  return static_cast<char16_t>(text[0]);
}

TFormatSettings ReadUserFormatSettings() {
  TFormatSettings settings;
  settings.DecimalSeparator = LocaleChar(LOCALE_SDECIMAL, settings.DecimalSeparator);
  settings.DateSeparator = LocaleChar(LOCALE_SDATE, settings.DateSeparator);
  settings.TimeSeparator = LocaleChar(LOCALE_STIME, settings.TimeSeparator);
  return settings;
}

}  // namespace

const TFormatSettings& UserFormatSettings() {
  static const TFormatSettings settings = ReadUserFormatSettings();
  return settings;
}

}  // namespace kw::platform
