#include "shell/win32/WindowsVersion.h"

namespace kw::shell {

bool IsSupportedWindowsVersion(DWORD APlatformId, DWORD AMajorVersion, DWORD AMinorVersion) {
  if (APlatformId != VER_PLATFORM_WIN32_NT) return false;
  return AMajorVersion > 6 || (AMajorVersion == 6 && AMinorVersion >= 2);
}

bool ReadWindowsVersionFlag() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  if (!::GetVersionExW(&version)) return false;
  return IsSupportedWindowsVersion(version.dwPlatformId, version.dwMajorVersion, version.dwMinorVersion);
}

}  // namespace kw::shell
