#pragma once

#include <type_traits>

#include "util/Exceptions.h"
#include "util/ScopeExit.h"

namespace kw {

// How deeply a reader of nested records is nested, with a limit: records that nest deeper
// than any genuine input does are hostile or corrupt and would otherwise exhaust the stack.
// Each reader keeps one per thread, counted there rather than passed down, so that it holds
// whatever classes the nested records are made of:
//
//   thread_local TNestingDepth GroupDepth(64);
//   const auto level = GroupDepth.Enter();
class TNestingDepth {
 public:
  explicit constexpr TNestingDepth(int AMaxDepth) noexcept : FMaxDepth(AMaxDepth) {}
  TNestingDepth(const TNestingDepth&) = delete;
  TNestingDepth& operator=(const TNestingDepth&) = delete;

  // One level deeper until the returned guard goes. Raises EReadError, staying at the
  // same depth, when the limit is reached already.
  [[nodiscard]] auto Enter() {
    if (FDepth >= FMaxDepth) throw EReadError();
    ++FDepth;
    return ScopeExit([this]() noexcept { --FDepth; });
  }

  int Depth() const noexcept { return FDepth; }

 private:
  const int FMaxDepth;
  int FDepth = 0;
};

// A thread-local object with a destructor is freed before its destructor runs when a thread
// of a MinGW build exits; this one has none to run.
static_assert(std::is_trivially_destructible_v<TNestingDepth>);

}  // namespace kw
