#pragma once

#include <windows.h>

#include <string>

#include "util/win32/HandleValue.h"
#include "util/win32/UniqueHandle.h"

namespace kw::shell::test {

// The test's own view of a single-instance block, opened by name: it keeps the block in
// existence while instances come and go, and reads or forges the Window field.
class TOneInstanceBlock {
 public:
  explicit TOneInstanceBlock(const std::u16string& AName)
      : FMapping(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4,
                                      reinterpret_cast<const wchar_t*>(AName.c_str()))),
        FView(FMapping ? ::MapViewOfFile(FMapping.Get(), FILE_MAP_ALL_ACCESS, 0, 0, 0) : nullptr) {}

  bool IsOpen() const { return static_cast<bool>(FView); }
  HWND Window() const { return WindowFromUInt32(*static_cast<volatile uint32_t*>(FView.Get())); }
  void SetWindow(HWND AWindow) { *static_cast<volatile uint32_t*>(FView.Get()) = HandleToUInt32(AWindow); }

 private:
  unique_handle FMapping;
  unique_view FView;
};

}  // namespace kw::shell::test
