#pragma once

#include <memory>

#include "metro/Automation.h"
#include "metro/BoundedCalls.h"

namespace kw::metro {

// The agent thread's session: UI Automation when its automation object can be created, the
// accessibility backend otherwise (Wine has no UI Automation client; some Windows
// installations fail to create it). Traces which. Called on a thread in COM's
// multithreaded apartment. ACalls: the bound of the session's calls and their interruption.
std::shared_ptr<TAutomation> CreatePlatformAutomation(TBoundedCalls::TSettings ACalls = {});

}  // namespace kw::metro
