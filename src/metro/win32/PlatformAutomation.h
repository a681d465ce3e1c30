#pragma once

#include <memory>

#include "metro/Automation.h"

namespace kw::metro {

// The agent thread's session: UI Automation when its automation object can be created, the
// accessibility backend otherwise (Wine has no UI Automation client; some Windows
// installations fail to create it). Traces which. Called on a thread in COM's
// multithreaded apartment.
std::shared_ptr<TAutomation> CreatePlatformAutomation();

}  // namespace kw::metro
