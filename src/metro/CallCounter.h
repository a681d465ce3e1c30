#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kw::metro {

// The operations that cross to another process on the real platform: each one made counts
// once, whether it succeeds or not.
enum class TAutomationCall : size_t {
  GetRootElement,
  GetParentElement,
  GetFirstChildElement,
  FindAll,
  GetPropertyValue,
  GetPattern,
  GetPatternPropertyValue,
  SetValue,
  BuildUpdatedCache,
  CompareElements,
  AddEventHandler,
  RemoveEventHandler,
  RemoveAllEventHandlers,
  OpenProcessImage,
};
inline constexpr size_t AutomationCallCount = static_cast<size_t>(TAutomationCall::OpenProcessImage) + 1;

// The operation's name, as reports and scenario files write it.
std::string_view AutomationCallName(TAutomationCall ACall);
// False when AName names no operation.
bool AutomationCallFromName(std::string_view AName, TAutomationCall& ACall);

// A backend's count of the calls it made that reached another process where they cross
// (its own figure beside the seam's: one call of the seam may make several, or none).
using TPlatformCalls = std::atomic<uint64_t>;

// Counts of one session's calls; any thread may count and read.
class TCallCounter {
 public:
  void Count(TAutomationCall ACall) {
    FCalls[static_cast<size_t>(ACall)].fetch_add(1, std::memory_order_relaxed);
  }
  uint64_t Calls(TAutomationCall ACall) const {
    return FCalls[static_cast<size_t>(ACall)].load(std::memory_order_relaxed);
  }
  uint64_t Total() const;
  void Reset();

 private:
  std::array<std::atomic<uint64_t>, AutomationCallCount> FCalls{};
};

}  // namespace kw::metro
