#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "metro/ElementReader.h"

namespace kw::metro {

// What the analysis reads of an element it found by a search or received with an event:
// what it is, whether it can be typed into, and where it is. No values: a search over a
// page must not carry its password boxes' texts into this process.
const TCacheRequest& ElementCacheRequest();
// What it reads of the ancestors of the focused element and of the desktop's root: the above,
// the Window pattern's state, and the value a web page's element gives as its address; with
// the ancestors above, where the backend brings them.
const TCacheRequest& AncestorCacheRequest();
// What the focus handler and the forms' event handlers are registered with, so that an
// event's element arrives with what the analysis reads of it: the element request, the
// Window pattern's state, and the ancestors with the same, where the backend brings them (a
// form's own events leave the ancestors out: they look at their element alone).
const TCacheRequest& EventCacheRequest();

// What one session of the agent remembers across events: the desktop's root element and the
// executables of the processes whose windows held forms. An executable is remembered per
// process and root element, so that a new process that happens to get an old identifier is
// asked again.
class TSessionCache {
 public:
  // Asked of the platform once; null while it could not be got.
  TElement RootElement(TAutomation& AAutomation);
  std::optional<std::u16string> ProcessFileName(uint32_t AProcessId, const std::u16string& ARootKey);
  void RememberProcessFileName(uint32_t AProcessId, const std::u16string& ARootKey,
                               const std::u16string& APath);

 private:
  struct TImage {
    uint32_t ProcessId;
    std::u16string RootKey;
    std::u16string Path;
  };
  static constexpr size_t Capacity = 64;

  std::mutex FLock;
  TElement FRoot;
  std::deque<TImage> FImages;
};

// The reader of one event: every element it hands out was fetched with the cache request
// above, and it answers from those caches; the ancestor chain is walked once (from what the
// elements brought along, where they did), each search of a container is made once and
// judged locally, and what still needs a call is asked once.
// The caches of elements that came from elsewhere (a form found by an earlier event) are
// trusted only for the properties an element keeps for life. Not shared between threads.
class TCachedReader final : public TElementReader {
 public:
  explicit TCachedReader(TAutomation& AAutomation, TSessionCache* ASession = nullptr)
      : TElementReader(AAutomation), FSession(ASession) {}

  // AElement arrived with this event, fetched with ARequest (which outlives the reader).
  void Adopt(const TElement& AElement, const TCacheRequest& ARequest);

  TElement GetParentElement(const TElement& AElement) override;
  TElement GetFirstChildElement(const TElement& AElement) override;
  std::optional<TPropertyValue> GetPropertyValue(const TElement& AElement, TPropertyId AId) override;
  // Asks the platform for the elements of the condition's control type, with their caches,
  // and applies the rest of the condition here.
  std::optional<TElementArray> FindAll(const TElement& AContainer, TTreeScope AScope,
                                       const TCondition& ACondition) override;
  std::unique_ptr<TPatternReader> GetPattern(const TElement& AElement, TPatternId AId) override;
  std::optional<std::u16string> KnownProcessFileName(const TElement& ARoot, uint32_t AProcessId) override;
  void RememberProcessFileName(const TElement& ARoot, uint32_t AProcessId,
                               const std::u16string& APath) override;
  // Asked once per process and event.
  uint32_t ParentProcessId(uint32_t AProcessId) override;

 private:
  using TKey = std::u16string;

  // The runtime identifier's text, or the handle's address for an element without one.
  static TKey Key(const TElement& AElement);
  // The request a fresh element was fetched with; null for an element from elsewhere.
  const TCacheRequest* FreshRequest(const TElement& AElement) const;
  bool IsRoot(const TElement& AElement);

  TSessionCache* FSession;
  std::optional<TKey> FRootKey;
  bool FRootAsked = false;
  // An element of this event brought its ancestors along.
  bool FAncestorsBrought = false;
  // Held so that no fresh address is reused by another handle during the event.
  std::vector<TElement> FHeld;
  std::unordered_map<const TAutomationElement*, const TCacheRequest*> FFresh;
  std::unordered_map<TKey, TElement> FParents;
  std::unordered_map<TKey, TElement> FFirstChildren;
  std::map<std::pair<TKey, TPropertyId>, std::optional<TPropertyValue>> FReads;
  std::map<std::pair<TKey, std::u16string>, std::optional<TElementArray>> FSearches;
  std::unordered_map<uint32_t, uint32_t> FParentProcesses;
};

// The runtime identifier's integers in decimal, joined by ".".
std::u16string RuntimeIdText(const std::vector<int32_t>& AId);

}  // namespace kw::metro
