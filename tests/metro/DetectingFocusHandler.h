#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "metro/CachedReader.h"
#include "metro/FocusPass.h"

namespace kw::metro::test {

// A focus handler making the hub's reads of each focus change on the platform's thread, as
// the hub does, and noting what each one found and cost.
class TDetectingFocusHandler final : public IFocusChangedEventHandler {
 public:
  struct TPass {
    TElement Sender;
    std::shared_ptr<IMetroAuthForm> Form;
    bool IsNew = false;
    // The seam's calls, and the backend's calls that reached another process.
    uint64_t Calls = 0;
    uint64_t PlatformCalls = 0;
    std::chrono::nanoseconds Time{};
  };

  explicit TDetectingFocusHandler(std::shared_ptr<TAutomation> AAutomation)
      : FAutomation(std::move(AAutomation)), FList(FAutomation) {}

  void HandleFocusChangedEvent(const TElement& ASender) noexcept override {
    const auto start = std::chrono::steady_clock::now();
    const uint64_t calls = FAutomation->Calls().Total();
    const uint64_t platformCalls = FAutomation->PlatformCalls();
    TCachedReader reader(*FAutomation, &FSession);
    reader.Adopt(ASender, EventCacheRequest());
    const TFocusPass pass = RunFocusPass(reader, FAnalyzator, FList, FAutomation, ASender);
    TPass noted{ASender,
                pass.Form,
                pass.IsNew,
                FAutomation->Calls().Total() - calls,
                FAutomation->PlatformCalls() - platformCalls,
                std::chrono::steady_clock::now() - start};
    std::lock_guard lock(FLock);
    FPasses.push_back(std::move(noted));
  }

  std::vector<TPass> Passes() {
    std::lock_guard lock(FLock);
    return FPasses;
  }

 private:
  std::shared_ptr<TAutomation> FAutomation;
  TSessionCache FSession;
  TMetroAnalyzator FAnalyzator;
  TMetroAuthFormList FList;
  std::mutex FLock;
  std::vector<TPass> FPasses;
};

}  // namespace kw::metro::test
