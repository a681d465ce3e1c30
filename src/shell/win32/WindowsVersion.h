#pragma once

#include <windows.h>

namespace kw::shell {

// Whether the agent runs on a system of that version: the NT family from 6.2 (Windows 8),
// which brought the full-screen Store applications it serves.
bool IsSupportedWindowsVersion(DWORD APlatformId, DWORD AMajorVersion, DWORD AMinorVersion);

// The flag for the running system, read from its version record; false when the record
// cannot be read. The application manifest names the systems the program knows, so that
// the record is not capped at Windows 8's version.
bool ReadWindowsVersionFlag();

}  // namespace kw::shell
