#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "util/FormatSettings.h"
#include "util/Types.h"

// What portable code needs of the operating system, implemented once for Win32 (the
// reference behaviour) and once for POSIX (for native tests). Portable code reaches the
// system only through here.
namespace kw {

// The special folders the program asks the system for. In kw rather than kw::platform, so
// that kw::SpecialFolder (FileLocations.h) is the one a call with these values finds.
enum class TSpecialFolderID : uint8_t {
  // The user's profile folder.
  Profile,
  // The folder programs are installed in.
  ProgramFiles,
  // The folder the operating system is installed in.
  Windows,
};

}  // namespace kw

namespace kw::platform {

// The system tick count in milliseconds, wrapping at 2^32.
uint32_t TickCount();

// The local date and time as an OLE date, to the millisecond.
TDateTime LocalNow();

// The calling thread's system identifier.
uint32_t CurrentThreadId();

// Conversions with the system ANSI code page; see UnicodeToAnsi in TextConversion.h.
std::string UnicodeToAnsi(std::u16string_view AText);
std::u16string AnsiToUnicode(std::string_view ABytes);

// The process's command line as the system holds it, program included.
std::u16string CommandLine();

// The full path of the running program's file.
std::u16string ModuleFileName();

// A special folder without a trailing delimiter; empty when the system cannot provide it.
// On Windows the shell answers and every folder is found. Natively the folders come from
// the environment, with Windows' names so that tests can set them: Profile from
// USERPROFILE, else HOME; ProgramFiles from ProgramFiles; Windows from windir; a variable
// that is not set gives empty.
std::u16string SpecialFolder(TSpecialFolderID AFolder);

bool DirectoryExists(std::u16string_view APath);
bool FileExists(std::u16string_view APath);

// Creates the folder with every missing parent; true when it exists afterwards.
bool ForceDirectories(std::u16string_view APath);

// Deletes a file; a read-only attribute is cleared first and restored when the deletion
// fails. True when the file is gone.
bool DeleteFileForced(std::u16string_view APath);

// Creates (or replaces) a file holding exactly the given bytes.
bool CreateFileWithContent(std::u16string_view APath, const void* AData, size_t ASize);

// A file kept open for reading and writing that other processes may read but not write.
class TSharedReadFile {
 public:
  virtual ~TSharedReadFile() = default;
  virtual int64_t Size() = 0;
  // Writes at the end of the file; false when not all bytes were written.
  virtual bool Append(const void* AData, size_t ASize) = 0;
  // Flushes the operating system's buffers for the file to disk.
  virtual bool Flush() = 0;
};

// Opens an existing file; nullptr when it cannot be opened.
std::unique_ptr<TSharedReadFile> OpenSharedReadFile(std::u16string_view APath);

// The user's locale as numbers and date-times are shown to the user, read once on first
// use; on POSIX the fixed neutral locale, so that texts are the same on every machine.
const TFormatSettings& UserFormatSettings();

}  // namespace kw::platform
