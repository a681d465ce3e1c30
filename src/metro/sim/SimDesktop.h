#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "metro/Automation.h"

// A scripted desktop: a tree of elements with their properties and patterns, the processes
// they belong to, and what the user does to them. It is a backend of the automation seam
// like the platform's: sessions made by CreateAutomation read the tree, subscribe to events
// and count their calls; events are delivered on the desktop's own threads; any call can be
// made to fail or to hang.
namespace kw::metro {

class TSimState;

struct TSimValue {
  std::u16string Text;
  bool ReadOnly = false;
  // Has a Value pattern whose SetValue fails.
  bool Refuses = false;
};

struct TSimWindow {
  bool IsTopmost = false;
  bool CanMaximize = true;
  bool CanMinimize = true;
};

// An element and the subtree below it, as a scenario describes it.
struct TSimElementSpec {
  // How scripts and tests name the element; empty for none.
  std::string Key;
  int32_t ControlType = TControlTypeId::Custom;
  std::u16string Name;
  std::u16string AutomationId;
  std::u16string ClassName;
  // Inherited from the parent when not given.
  std::optional<int32_t> ProcessId;
  // Made from the element's serial number when not given; HasRuntimeId false for an element
  // without one.
  std::optional<std::vector<int32_t>> RuntimeId;
  bool HasRuntimeId = true;
  TRect Rect;
  bool IsEnabled = true;
  bool IsPassword = false;
  bool IsOffscreen = false;
  std::optional<TSimValue> Value;
  // A LegacyIAccessible pattern, whose value cannot be read when it holds nothing.
  std::optional<std::optional<std::u16string>> LegacyValue;
  std::optional<TSimWindow> Window;
  std::vector<TSimElementSpec> Children;
};

struct TSimProcess {
  uint32_t Id = 0;
  // Nothing for a process that cannot be opened.
  std::optional<std::u16string> Image;
  // When set, asking for the process raises an Exception with this message.
  std::optional<std::u16string> Error;
  // The process that started it; 0 for none.
  uint32_t ParentId = 0;
};

// A call that fails: of one kind, on one element (by key) or on any, after a number of such
// calls that succeed, a number of times or always. A hanging call waits until ReleaseHangs
// and then fails.
struct TSimFault {
  TAutomationCall Call{};
  std::string Key;
  int Times = -1;
  bool Hang = false;
  int After = 0;
};

// One registration as the desktop holds it.
struct TSimSubscription {
  TEventId Event{};
  // The element's key; empty for the focus handler's.
  std::string Key;
  TTreeScope Scope{};
};

class TSimDesktop {
 public:
  // Events are delivered by ADeliveryThreads threads, in parallel when there are several.
  explicit TSimDesktop(int ADeliveryThreads = 2);
  ~TSimDesktop();
  TSimDesktop(const TSimDesktop&) = delete;
  TSimDesktop& operator=(const TSimDesktop&) = delete;

  // The root's own description; its children are added with AddElement.
  void SetRoot(const TSimElementSpec& ASpec);
  // Adds ASpec and its subtree as the last child of the element AParentKey (empty: the root).
  void AddElement(std::string_view AParentKey, const TSimElementSpec& ASpec);
  void AddProcess(const TSimProcess& AProcess);
  void AddFault(const TSimFault& AFault);
  // Lets every hanging call go on (to fail) and ends the hangs.
  void ReleaseHangs();
  // Waits until ACount calls hang at once.
  void WaitUntilHanging(int ACount);

  // A session, as the agent thread creates one.
  std::shared_ptr<TAutomation> CreateAutomation();
  // A handle of ASession for a test to start from, cached with ARequest and made without a
  // call; null for an unknown key.
  TElement Element(TAutomation& ASession, std::string_view AKey, const TCacheRequest& ARequest = {});

  // What the user does. Each raises the events the platform would raise, to be delivered on
  // the desktop's threads.
  void Focus(std::string_view AKey);
  // Types AText into a box that takes it (replacing its text); false for one that does not.
  bool Type(std::string_view AKey, std::u16string_view AText);
  void Invoke(std::string_view AKey);
  // The window closes: its closed event, then its subtree is gone.
  void Close(std::string_view AKey);
  // The element and its subtree are replaced by ASpec's, in the same place.
  void Replace(std::string_view AKey, const TSimElementSpec& ASpec);
  void SetRect(std::string_view AKey, const TRect& ARect);
  void SetEnabled(std::string_view AKey, bool AEnabled);
  void SetPassword(std::string_view AKey, bool AIsPassword);

  // A scenario's script: what the user does, in order.
  void SetScript(std::vector<std::function<void(TSimDesktop&)>> AScript);
  void RunScript();

  // Events raised meanwhile wait until ResumeEvents.
  void PauseEvents();
  void ResumeEvents();
  // Returns once every event raised so far has been delivered.
  void WaitForEvents();

  bool Exists(std::string_view AKey);
  // The key of the element AElement stands for; empty for one without a key or of another
  // backend.
  std::string KeyOf(const TElement& AElement);
  // The box's text as the application holds it.
  std::u16string Value(std::string_view AKey);
  // What the application did for the calls of every session so far, as a provider of the
  // platform's accessibility would: each property value it handed out (read, tested by a
  // search's condition, or cached with an element), each step through the tree, each pattern
  // asked for and each value written. What a call costs beyond the call itself grows with
  // these.
  uint64_t ApplicationCalls();
  // Registrations of every session, focus handlers included, in the order they were made.
  size_t SubscriptionCount();
  std::vector<TSimSubscription> Subscriptions();

 private:
  std::shared_ptr<TSimState> FState;
  std::vector<std::function<void(TSimDesktop&)>> FScript;
};

}  // namespace kw::metro
