#pragma once

#include <cstdint>

namespace kw::kwcore {

// How many handles this process has open: what GetProcessHandleCount says, or, where the
// system reports none at all (Wine does), a count of the handle values that name an open
// handle, up to a long run of free ones (Wine fills its table from the bottom).
uint32_t OpenHandleCount();

}  // namespace kw::kwcore
