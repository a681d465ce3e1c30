#pragma once

#include <string>
#include <string_view>

#include "util/PlatformServices.h"

namespace kw {

// The folder separator of the platform's paths.
#ifdef _WIN32
inline constexpr char16_t PathDelimiter = u'\\';
#else
inline constexpr char16_t PathDelimiter = u'/';
#endif

// APath with PathDelimiter added when it does not end with one; empty stays empty.
std::u16string IncludeTrailingPathDelimiter(std::u16string_view APath);

// The running program's own file, queried once.
std::u16string ExecutablePath();

// The folder with a trailing delimiter, or empty when the shell cannot provide it; a found
// folder is kept for the rest of the run, an empty answer is asked again next time.
std::u16string SpecialFolder(TSpecialFolderID AFolder);
std::u16string ProfileFolder();
// The program files folder; when it does not exist, the Windows folder's drive followed by
// "Program Files".
std::u16string ProgramFilesFolder();

// Forgets every cached location, so that tests can change what the platform reports.
void ResetFileLocationCaches();

}  // namespace kw
