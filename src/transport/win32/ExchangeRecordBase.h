#pragma once

#include <cstdint>
#include <string_view>

#include "transport/win32/MappedObject.h"

namespace kw::transport {

// True when the running program is the password manager's main process ("kwcore.exe",
// any letter case); decided on first use and kept for the rest of the run.
bool IsMainProcess();

// The test behind IsMainProcess, on a full path or a bare file name.
bool IsMainProcessFileName(std::u16string_view AModuleFileName);

// Whether the file name at the end of AModuleFileName (a full path or a bare name) is
// AFileName, ignoring case.
bool ModuleFileNameIs(std::u16string_view AModuleFileName, std::u16string_view AFileName);

// Base of the exchange records: sections with fixed names that the main process creates
// with the low-integrity label, so that the other processes may use them.
class TkwCustomMappedObject : public ThMappedObject {
 protected:
  // Opens the record's section without clearing it; whichever process comes first creates
  // it zero-filled.
  TkwCustomMappedObject(std::u16string_view AMappingName, uint32_t AMappingSize);
};

}  // namespace kw::transport
