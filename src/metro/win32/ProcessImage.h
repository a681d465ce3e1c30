#pragma once

#include <cstdint>

#include "metro/Automation.h"

namespace kw::metro {

// The executable of a process: opened for query and read access, its main module's file
// name, else its full image name; and the process that started it. No handle when the
// process cannot be opened; the handle is closed before this returns, its value stays for
// the trace.
TProcessImage QueryProcessImage(uint32_t AProcessId);

}  // namespace kw::metro
