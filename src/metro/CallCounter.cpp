#include "metro/CallCounter.h"

namespace kw::metro {

namespace {

constexpr std::array<std::string_view, AutomationCallCount> CallNames = {
    "GetRootElement",         "GetParentElement", "GetFirstChildElement",    "FindAll",
    "GetPropertyValue",       "GetPattern",       "GetPatternPropertyValue", "SetValue",
    "BuildUpdatedCache",      "CompareElements",  "AddEventHandler",         "RemoveEventHandler",
    "RemoveAllEventHandlers", "OpenProcessImage",
};

}  // namespace

std::string_view AutomationCallName(TAutomationCall ACall) { return CallNames[static_cast<size_t>(ACall)]; }

bool AutomationCallFromName(std::string_view AName, TAutomationCall& ACall) {
  for (size_t i = 0; i < CallNames.size(); ++i) {
    if (CallNames[i] == AName) {
      ACall = static_cast<TAutomationCall>(i);
      return true;
    }
  }
  return false;
}

uint64_t TCallCounter::Total() const {
  uint64_t total = 0;
  for (const auto& calls : FCalls) total += calls.load(std::memory_order_relaxed);
  return total;
}

void TCallCounter::Reset() {
  for (auto& calls : FCalls) calls.store(0, std::memory_order_relaxed);
}

}  // namespace kw::metro
