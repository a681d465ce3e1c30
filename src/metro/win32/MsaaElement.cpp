#include "metro/win32/MsaaElement.h"

#include "util/SecureZero.h"

namespace kw::metro {

namespace {

using TCache = TMsaaElement::TCache;
using TScope = TBoundedCalls::TScope;

// The visible child windows of AParent in the window manager's order, their own children
// after each when ADeep. The window manager's own: no application is asked.
void CollectChildren(HWND AParent, bool ADeep, std::vector<HWND>& AWindows) {
  for (HWND child = ::GetWindow(AParent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(child)) continue;
    AWindows.push_back(child);
    if (ADeep) CollectChildren(child, true, AWindows);
  }
}

TCache ReadCache(TMsaaWindow& AWindow, const TCacheRequest& ARequest) {
  TCache cache;
  for (TPropertyId id : ARequest.Properties()) cache.emplace_back(id, AWindow.Property(id));
  return cache;
}

void WipeCache(TCache& ACache) {
  for (auto& [id, value] : ACache) {
    if (value) {
      if (auto* text = std::get_if<std::u16string>(&*value)) SecureClear(*text);
    }
  }
}

// A text for the application, wiped when the last call that holds it is done with it (a call
// given up on may still be writing it).
struct TWipedText {
  explicit TWipedText(std::u16string_view AText) : Text(AText) {}
  ~TWipedText() { SecureClear(Text); }
  std::u16string Text;
};

class TMsaaPattern final : public TAutomationPattern {
 public:
  TMsaaPattern(TMsaaContextPtr AContext, HWND AWindow, uint32_t AProcessId, TPatternId AId)
      : TAutomationPattern(AContext->Counter, AId),
        FContext(std::move(AContext)),
        FWindow(AWindow),
        FProcessId(AProcessId) {}

 private:
  std::optional<TPropertyValue> DoGetCurrentPropertyValue(TPropertyId AId) override {
    if (!IsPatternProperty(AId, Id()) || !IsAliveWindow(FWindow, FProcessId)) return std::nullopt;
    auto value = FContext->Bounded->Call(WindowApplication(FWindow),
                                         [calls = FContext->Calls, window = FWindow, AId](TScope&) {
                                           TMsaaWindow msaa(window, *calls);
                                           return msaa.Property(AId);
                                         });
    return value ? std::move(*value) : std::nullopt;
  }
  bool DoSetValue(std::u16string_view AText) override {
    if (Id() != TPatternId::Value || !IsAliveWindow(FWindow, FProcessId)) return false;
    auto text = std::make_shared<TWipedText>(AText);
    return FContext->Bounded
        ->Call(WindowApplication(FWindow),
               [calls = FContext->Calls, window = FWindow, text](TScope&) {
                 TMsaaWindow msaa(window, *calls);
                 return msaa.SetValue(text->Text);
               })
        .value_or(false);
  }

  const TMsaaContextPtr FContext;
  const HWND FWindow;
  const uint32_t FProcessId;
};

}  // namespace

TApplication WindowApplication(HWND AWindow) {
  return {::GetWindowThreadProcessId(AWindow, nullptr),
          static_cast<uint64_t>(reinterpret_cast<uintptr_t>(AWindow))};
}

bool IsAliveWindow(HWND AWindow, uint32_t AProcessId) {
  return AWindow == ::GetDesktopWindow() || (::IsWindow(AWindow) && WindowProcessId(AWindow) == AProcessId);
}

TMsaaElement::TMsaaElement(TMsaaContextPtr AContext, HWND AWindow, uint32_t AProcessId, TCache ACache)
    : TAutomationElement(AContext->Counter),
      FContext(std::move(AContext)),
      FWindow(AWindow),
      FProcessId(AProcessId),
      FCache(std::move(ACache)) {}

TMsaaElement::TMsaaElement(TMsaaContextPtr AContext, HWND AWindow, const TCacheRequest& ARequest)
    : TAutomationElement(AContext->Counter),
      FContext(std::move(AContext)),
      FWindow(AWindow),
      FProcessId(WindowProcessId(AWindow)),
      FPendingRequest(ARequest) {}

TElement TMsaaElement::ReadHere(const TMsaaContextPtr& AContext, TMsaaWindow& AWindow,
                                const TCacheRequest* ARequest) {
  return std::make_shared<TMsaaElement>(AContext, AWindow.Window(), WindowProcessId(AWindow.Window()),
                                        ARequest ? ReadCache(AWindow, *ARequest) : TCache());
}

TElement TMsaaElement::Read(const TMsaaContextPtr& AContext, HWND AWindow, const TCacheRequest* ARequest) {
  std::optional<TCacheRequest> request;
  if (ARequest) request = *ARequest;
  auto element = AContext->Bounded->Call(WindowApplication(AWindow), [AContext, AWindow, request](TScope&) {
    TMsaaWindow window(AWindow, *AContext->Calls);
    return ReadHere(AContext, window, request ? &*request : nullptr);
  });
  return element ? std::move(*element) : nullptr;
}

std::optional<TPropertyValue> TMsaaElement::DoGetCurrentPropertyValue(TPropertyId AId) {
  if (!Alive()) return std::nullopt;
  auto value = FContext->Bounded->Call(WindowApplication(FWindow),
                                       [calls = FContext->Calls, window = FWindow, AId](TScope&) {
                                         TMsaaWindow msaa(window, *calls);
                                         return msaa.Property(AId);
                                       });
  // Gone while it was read: what was read may be another window's.
  if (!value || !Alive()) return std::nullopt;
  return std::move(*value);
}

std::optional<TPropertyValue> TMsaaElement::DoGetCachedPropertyValue(TPropertyId AId) const {
  std::lock_guard lock(FCacheLock);
  if (FPendingRequest) {
    // The handle of a window that has gone (or is another process's now) asks nothing.
    if (Alive()) {
      auto cache = FContext->Bounded->Call(
          WindowApplication(FWindow),
          [calls = FContext->Calls, window = FWindow, request = *FPendingRequest](TScope&) {
            TMsaaWindow msaa(window, *calls);
            return ReadCache(msaa, request);
          });
      if (cache) FCache = std::move(*cache);
      if (cache) WipeCache(*cache);
    }
    FPendingRequest.reset();
  }
  for (const auto& [id, value] : FCache) {
    if (id == AId) return value;
  }
  return std::nullopt;
}

std::optional<TElementArray> TMsaaElement::DoFindAll(TTreeScope AScope, const TCondition& ACondition,
                                                     const TCacheRequest* ARequest) {
  if (!Alive()) return std::nullopt;
  std::optional<TCacheRequest> request;
  if (ARequest) request = *ARequest;
  auto found = FContext->Bounded->Call(
      WindowApplication(FWindow),
      [context = FContext, window = FWindow, tree = AScope, condition = ACondition, request](TScope& ACalls) {
        std::vector<HWND> windows;
        if (tree == TTreeScope::Element || tree == TTreeScope::Subtree) windows.push_back(window);
        if (tree != TTreeScope::Element) CollectChildren(window, tree != TTreeScope::Children, windows);
        TElementArray elements;
        for (HWND candidate : windows) {
          // A window of an application that does not answer is left out, as one that is gone.
          if (!ACalls.Enter(WindowApplication(candidate))) continue;
          TMsaaWindow msaa(candidate, *context->Calls);
          if (condition.Matches([&](TPropertyId AId) { return msaa.Property(AId); })) {
            elements.push_back(ReadHere(context, msaa, request ? &*request : nullptr));
          }
        }
        return elements;
      });
  // The tree changed under the search: the window it started from is gone.
  if (!found || !Alive()) return std::nullopt;
  return std::move(*found);
}

std::shared_ptr<TAutomationPattern> TMsaaElement::DoGetCurrentPattern(TPatternId AId) {
  if (!Alive()) return nullptr;
  const auto has = FContext->Bounded->Call(
      WindowApplication(FWindow), [calls = FContext->Calls, window = FWindow, AId](TScope&) {
        TMsaaWindow msaa(window, *calls);
        if (AId == TPatternId::Value) return msaa.HasValuePattern();
        if (AId == TPatternId::Window) return msaa.HasWindowPattern();
        return msaa.Property(TPropertyId::IsLegacyIAccessiblePatternAvailable) ==
               std::optional<TPropertyValue>(true);
      });
  if (!has.value_or(false)) return nullptr;
  return std::make_shared<TMsaaPattern>(FContext, FWindow, FProcessId, AId);
}

TElement TMsaaElement::DoBuildUpdatedCache(const TCacheRequest& ARequest) {
  if (!Alive()) return nullptr;
  return Read(FContext, FWindow, &ARequest);
}

const TMsaaElement* AsMsaa(const TElement& AElement) {
  return dynamic_cast<const TMsaaElement*>(AElement.get());
}

HWND MsaaElementWindow(const TElement& AElement) {
  const TMsaaElement* element = AsMsaa(AElement);
  return element ? element->Window() : nullptr;
}

}  // namespace kw::metro
