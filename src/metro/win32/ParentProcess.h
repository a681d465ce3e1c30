#pragma once

#include <cstdint>

namespace kw::metro {

// The process that started AProcessId, as long as that one still runs: 0 when AProcessId is
// unknown, had no parent, or its parent has ended (a later process may carry its identifier
// by now). Needs no access to AProcessId beyond the limited query.
uint32_t QueryParentProcessId(uint32_t AProcessId);

}  // namespace kw::metro
