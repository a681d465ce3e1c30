#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "util/DateTime.h"
#include "util/PlatformServices.h"
#include "util/TextConversion.h"

namespace kw::platform {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the five bytes the code page leaves undefined map to the
// C1 control with the same number, as Windows maps them.
// clang-format off
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
// clang-format on

char EncodeCp1252(char16_t AChar) {
  if (AChar < 0x80 || (AChar >= 0xA0 && AChar <= 0xFF)) return static_cast<char>(AChar);
  for (size_t i = 0; i < Cp1252High.size(); ++i) {
    if (Cp1252High[i] == AChar) return static_cast<char>(0x80 + i);
  }
  return '?';
}

std::u16string FromSystem(std::string_view ABytes) { return Utf8ToUtf16(ABytes).value_or(u""); }

std::u16string Environment(const char* AName) {
  const char* value = std::getenv(AName);
  return value ? FromSystem(value) : std::u16string();
}

}  // namespace

uint32_t TickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  return static_cast<uint32_t>(ms);
}

TDateTime LocalNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                         local.tm_sec, static_cast<int>(now.tv_nsec / 1000000)});
}

namespace {

// The calling thread's identifier once asked for: a thread's never changes, and asking the
// system is a system call. A forked child's one thread forgets the parent's.
thread_local uint32_t KnownThreadId = 0;

}  // namespace

uint32_t CurrentThreadId() {
  static const bool forgetInChild = pthread_atfork(nullptr, nullptr, [] { KnownThreadId = 0; }) == 0;
  static_cast<void>(forgetInChild);
  if (KnownThreadId == 0) KnownThreadId = static_cast<uint32_t>(gettid());
  return KnownThreadId;
}

std::string UnicodeToAnsi(std::u16string_view AText) {
  std::string out(AText.size(), '\0');
  for (size_t i = 0; i < AText.size(); ++i) out[i] = EncodeCp1252(AText[i]);
  return out;
}

std::u16string AnsiToUnicode(std::string_view ABytes) {
  std::u16string out(ABytes.size(), u'\0');
  for (size_t i = 0; i < ABytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(ABytes[i]);
    out[i] = (b >= 0x80 && b < 0xA0) ? Cp1252High[b - 0x80] : b;
  }
  return out;
}

// The arguments of /proc/self/cmdline joined as a Windows command line would hold them.
std::u16string CommandLine() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string raw{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::u16string line;
  size_t start = 0;
  while (start < raw.size()) {
    size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    const std::u16string argument = FromSystem(std::string_view(raw).substr(start, end - start));
    if (!line.empty()) line += u' ';
    const bool quote = argument.empty() || argument.find_first_of(u" \t") != std::u16string::npos;
    line += quote ? u'"' + argument + u'"' : argument;
    start = end + 1;
  }
  return line;
}

std::u16string ModuleFileName() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path));
  return length > 0 ? FromSystem(std::string_view(path, length)) : std::u16string();
}

namespace {

std::u16string FolderVariable(TSpecialFolderID AFolder) {
  switch (AFolder) {
    case TSpecialFolderID::Profile: {
      const std::u16string profile = Environment("USERPROFILE");
      return profile.empty() ? Environment("HOME") : profile;
    }
    case TSpecialFolderID::ProgramFiles:
      return Environment("ProgramFiles");
    case TSpecialFolderID::Windows:
      return Environment("windir");
  }
  return {};
}

}  // namespace

std::u16string SpecialFolder(TSpecialFolderID AFolder) {
  std::u16string folder = FolderVariable(AFolder);
  // The shell gives no trailing delimiter; a variable may have one.
  while (folder.size() > 1 && folder.back() == u'/') folder.pop_back();
  return folder;
}

bool DirectoryExists(std::u16string_view APath) {
  struct stat info {};
  return stat(Utf16ToUtf8(APath).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

std::string ToSystem(std::u16string_view APath) { return Utf16ToUtf8(APath); }

class TPosixSharedReadFile final : public TSharedReadFile {
 public:
  explicit TPosixSharedReadFile(int AFile) : FFile(AFile) {}
  ~TPosixSharedReadFile() override { close(FFile); }

  int64_t Size() override {
    struct stat info {};
    return fstat(FFile, &info) == 0 ? info.st_size : -1;
  }
  // The file is open for appending: every write goes to its end.
  bool Append(const void* AData, size_t ASize) override {
    const auto* bytes = static_cast<const char*>(AData);
    while (ASize > 0) {
      const ssize_t written = write(FFile, bytes, ASize);
      if (written <= 0) return false;
      bytes += written;
      ASize -= static_cast<size_t>(written);
    }
    return true;
  }
  bool Flush() override { return fsync(FFile) == 0; }

 private:
  int FFile;
};

}  // namespace

bool FileExists(std::u16string_view APath) {
  struct stat info {};
  return stat(ToSystem(APath).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool ForceDirectories(std::u16string_view APath) {
  std::string path = ToSystem(APath);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) return false;
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  return DirectoryExists(APath);
}

// POSIX has no read-only attribute of its own; the owner's write permission stands for it.
bool DeleteFileForced(std::u16string_view APath) {
  const std::string path = ToSystem(APath);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return true;
  chmod(path.c_str(), info.st_mode | S_IWUSR);
  if (unlink(path.c_str()) == 0) return true;
  chmod(path.c_str(), info.st_mode);
  return false;
}

bool CreateFileWithContent(std::u16string_view APath, const void* AData, size_t ASize) {
  const int file = open(ToSystem(APath).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0) return false;
  const bool written = write(file, AData, ASize) == static_cast<ssize_t>(ASize);
  if (close(file) == 0 && written) return true;
  // A file without its content would be taken for a complete one later.
  unlink(ToSystem(APath).c_str());
  return false;
}

// Others may read; an exclusive advisory lock keeps other cooperating writers out.
std::unique_ptr<TSharedReadFile> OpenSharedReadFile(std::u16string_view APath) {
  const int file = open(ToSystem(APath).c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
  if (file < 0) return nullptr;
  if (flock(file, LOCK_EX | LOCK_NB) != 0) {
    close(file);
    return nullptr;
  }
  return std::make_unique<TPosixSharedReadFile>(file);
}

const TFormatSettings& UserFormatSettings() {
  static const TFormatSettings neutral;
  return neutral;
}

}  // namespace kw::platform
