#pragma once

#include <cstdint>

namespace kw::metro::test {

// The task-allocator blocks (BSTRs and arrays) the fake allocated to hand out, counted until
// they are freed. Seen through a malloc spy registered once for the process; the system frees
// a BSTR at once only without its BSTR cache (OANOCACHE=1).
class TFakeAllocations {
 public:
  // Runs AAllocate, remembering the blocks it allocates on this thread.
  template <class TAllocate>
  static auto Tracked(TAllocate&& AAllocate) {
    Begin();
    auto result = AAllocate();
    End();
    return result;
  }
  static int64_t Live();
  // Whether the system reports freed BSTRs and arrays.
  static bool Counting();

 private:
  static void Begin();
  static void End();
};

}  // namespace kw::metro::test
