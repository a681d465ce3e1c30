#pragma once

#include <type_traits>
#include <utility>

namespace kw {

// Runs a callable when the scope ends, on every path, exceptions included, unless
// Release() was called first. The callable must not throw: it runs in a destructor.
//
//   auto unlock = ScopeExit([&] { AList.EndRead(); });
template <class TCallable>
class [[nodiscard]] TScopeExit {
 public:
  explicit TScopeExit(TCallable ACallable) noexcept(std::is_nothrow_move_constructible_v<TCallable>)
      : FCallable(std::move(ACallable)) {}
  TScopeExit(TScopeExit&& AOther) noexcept(std::is_nothrow_move_constructible_v<TCallable>)
      : FCallable(std::move(AOther.FCallable)), FActive(std::exchange(AOther.FActive, false)) {}
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;
  TScopeExit& operator=(TScopeExit&&) = delete;
  ~TScopeExit() {
    if (FActive) FCallable();
  }

  // The callable will not run.
  void Release() noexcept { FActive = false; }

 private:
  TCallable FCallable;
  bool FActive = true;
};

template <class TCallable>
[[nodiscard]] TScopeExit<std::decay_t<TCallable>> ScopeExit(TCallable&& ACallable) {
  return TScopeExit<std::decay_t<TCallable>>(std::forward<TCallable>(ACallable));
}

}  // namespace kw
