#pragma once

#include <cstdint>
#include <memory>

#include "metro/Automation.h"

// A UI Automation object for the tests of the UI Automation backend: an in-process COM
// object serving a scripted desktop through the real client interfaces (IUIAutomation2, the
// raw view walker, cache requests, conditions, elements, element arrays, the Value, Window
// and LegacyIAccessible patterns and the event registrations). Events are delivered on the
// desktop's threads. Any of its calls can be made to fail with an error HRESULT, and it
// counts what it handed out that is still alive: its COM objects, and the BSTRs and arrays
// it allocated (which needs the program started with OANOCACHE=1, so that the system frees
// a BSTR at once instead of keeping it in its cache).
//
// This header is read by code of both COM bindings (the fake itself uses the C one, so
// that it fills only the slots it serves, each checked by name against the interface
// declarations): COM pointers pass through it untyped.
namespace kw::metro::test {

enum class TFakeCall : uint8_t {
  CompareElements,
  GetRootElement,
  GetRawViewWalker,
  CreateCacheRequest,
  AddProperty,
  CreateCondition,
  AddEventHandler,
  RemoveEventHandler,
  RemoveAllEventHandlers,
  GetParentElement,
  GetFirstChildElement,
  FindAll,
  GetLength,
  GetElement,
  GetCurrentPropertyValue,
  GetCachedPropertyValue,
  GetCurrentPattern,
  GetPatternValue,
  SetValue,
  BuildUpdatedCache,
  SetTimeout,
};
inline constexpr int FakeCallCount = static_cast<int>(TFakeCall::SetTimeout) + 1;

struct TFakeState;

class TFakeUiAutomation {
 public:
  // Serves the tree of the session ASession of a scripted desktop.
  explicit TFakeUiAutomation(std::shared_ptr<TAutomation> ASession);
  ~TFakeUiAutomation();
  TFakeUiAutomation(const TFakeUiAutomation&) = delete;
  TFakeUiAutomation& operator=(const TFakeUiAutomation&) = delete;

  // An IUIAutomation2*, with a reference that the caller owns.
  void* NewAutomation();
  // An IUIAutomationElement* standing for the scripted desktop's element, with a reference
  // the caller owns; null for none.
  void* NewElement(const TElement& ASimElement);
  // The scripted desktop's element an element of this fake (an IUIAutomationElement*)
  // stands for.
  static TElement SimElement(void* AElement);

  // The next ATimes calls of that kind fail with an error HRESULT.
  void Fail(TFakeCall ACall, int ATimes = 1);
  // No call fails any more.
  void Heal();
  uint64_t Calls(TFakeCall ACall) const;
  uint32_t ConnectionTimeout() const;
  uint32_t TransactionTimeout() const;
  size_t Registrations() const;

  // What the fake handed out and nobody has released yet.
  static int64_t LiveObjects();
  static int64_t LiveAllocations();
  // Whether the system reports freed BSTRs and arrays (false without OANOCACHE=1).
  static bool CountsAllocations();

 private:
  std::shared_ptr<TFakeState> FState;
};

}  // namespace kw::metro::test
