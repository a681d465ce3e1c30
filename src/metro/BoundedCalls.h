#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "metro/PropertyValue.h"
#include "util/SecureZero.h"

// Calls that reach another process, with a bound. Each runs on a worker thread that the
// caller waits for until a deadline; a call that has not returned by then is given up: its
// worker is left to it (it owns everything the call uses, so nothing it touches goes away)
// and the next call gets a new worker. The application it was calling then counts as one
// that does not answer: calls into it fail at once, and now and then the backend is asked
// (with a bound of its own) whether it answers again. So an application that hangs costs one
// time-out, not one per call, and never more than the bound at a time.
namespace kw::metro {

// The application a call goes to, as a backend tells applications apart (the thread of a
// window, a process), with a value that lets the backend ask it whether it answers (a window
// of it); Key 0: not known, never skipped.
struct TApplication {
  uint64_t Key = 0;
  uint64_t Probe = 0;
};

// Set once, from any thread, when the agent stops: the calls under way give up within a few
// milliseconds, and later ones fail at once (but for the session's clean-up).
class TCallInterruption {
 public:
  void Interrupt() { FInterrupted.store(true, std::memory_order_release); }
  bool Interrupted() const { return FInterrupted.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> FInterrupted{false};
};

class TBoundedCalls {
 private:
  struct TSlot;
  class THungApplications;

 public:
  static constexpr uint32_t DefaultTimeoutMs = 1000;

  struct TSettings {
    uint32_t TimeoutMs = DefaultTimeoutMs;
    // How long after a time-out an application is first asked whether it answers again; each
    // answer that it does not doubles the wait, up to MaxProbeIntervalMs.
    uint32_t ProbeIntervalMs = 1000;
    uint32_t MaxProbeIntervalMs = 8000;
    // Whether the application answers again. Called on the calling thread: it must have a
    // short bound of its own. Unset: an application is asked by calling it again.
    std::function<bool(const TApplication&)> Answers;
    // Run on each worker as it starts and as it ends (the platform's apartment).
    std::function<void()> ThreadStart;
    std::function<void()> ThreadEnd;
    // Workers alive at most, those given up on included; beyond them calls fail at once.
    size_t MaxWorkers = 8;
    // Null: never interrupted.
    std::shared_ptr<const TCallInterruption> Interruption;
  };

  enum class TKind : uint8_t {
    Ordinary,
    // The session's own clean-up (removing its registrations): also after the interruption,
    // with a deadline of CleanupTimeoutMs at most.
    Cleanup,
  };
  static constexpr uint32_t CleanupTimeoutMs = 250;

  // What a job tells of where it is.
  class TScope {
   public:
    // The job is about to call AApplication: a time-out from now on counts against it. False
    // when AApplication is one that does not answer: the job must not call it.
    bool Enter(const TApplication& AApplication);

   private:
    friend class TBoundedCalls;
    TScope(TSlot& ASlot, THungApplications& AHung) : FSlot(ASlot), FHung(AHung) {}
    TSlot& FSlot;
    THungApplications& FHung;
  };
  using TJob = std::function<void(TScope&)>;

  struct TCounts {
    uint64_t Calls = 0;
    uint64_t TimedOut = 0;
    // Failed at once: the application did not answer, the calls were interrupted, or every
    // worker was busy with a call given up on.
    uint64_t Refused = 0;
    size_t Workers = 0;
    size_t GivenUp = 0;
  };

  explicit TBoundedCalls(TSettings ASettings);
  // The idle workers end here; those given up on end when their calls return.
  ~TBoundedCalls();
  TBoundedCalls(const TBoundedCalls&) = delete;
  TBoundedCalls& operator=(const TBoundedCalls&) = delete;

  // True when AJob ran to its end within the bound. False, with AJob perhaps still running
  // on its worker, when it did not, when AApplication does not answer, or when the calls are
  // interrupted. AJob must own (or share) everything it uses.
  bool Run(const TApplication& AApplication, TJob AJob, TKind AKind = TKind::Ordinary);

  // AFunction's result when it ran to its end within the bound. What a call given up on
  // still returns later is dropped where it arrives; text in it is wiped there.
  template <class TFunction>
  auto Call(const TApplication& AApplication, TFunction AFunction, TKind AKind = TKind::Ordinary)
      -> std::optional<std::invoke_result_t<TFunction&, TScope&>>;

  // Whether calls into AApplication fail at once now; asks it when it is time to.
  bool Skipped(const TApplication& AApplication);
  TCounts Counts();
  // Waits until the workers given up on have ended (their calls returned); for tests.
  bool WaitUntilNoneGivenUp(uint32_t ATimeoutMs);

 private:
  struct TWorker;
  struct TShared;

  template <class T>
  struct TResult {
    std::optional<T> Value;
    ~TResult() { WipeResult(Value); }
  };
  template <class T>
  static void WipeResult(T&) {}
  static void WipeResult(std::u16string& AText) { SecureClear(AText); }
  static void WipeResult(TPropertyValue& AValue) {
    if (auto* text = std::get_if<std::u16string>(&AValue)) SecureClear(*text);
  }
  template <class T>
  static void WipeResult(std::optional<T>& AValue) {
    if (AValue) WipeResult(*AValue);
  }

  std::shared_ptr<TWorker> TakeWorker();
  void ReturnWorker(std::shared_ptr<TWorker> AWorker);

  const TSettings FSettings;
  const std::shared_ptr<TShared> FShared;
  std::mutex FLock;
  // Under FLock.
  std::vector<std::shared_ptr<TWorker>> FIdle;
};

template <class TFunction>
auto TBoundedCalls::Call(const TApplication& AApplication, TFunction AFunction, TKind AKind)
    -> std::optional<std::invoke_result_t<TFunction&, TScope&>> {
  using T = std::invoke_result_t<TFunction&, TScope&>;
  auto result = std::make_shared<TResult<T>>();
  const bool done = Run(
      AApplication,
      [result, function = std::move(AFunction)](TScope& AScope) mutable {
        result->Value.emplace(function(AScope));
      },
      AKind);
  if (!done || !result->Value) return std::nullopt;
  // What the move leaves behind is wiped when the result goes.
  return std::move(result->Value);
}

}  // namespace kw::metro
