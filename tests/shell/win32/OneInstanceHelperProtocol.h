#pragma once

#include <cstdint>

// What the single-instance helper reports in its exit code, shared with the tests.
//   one_instance_helper run SUFFIX [--onactivate] [--onhalt] [--appwindow] [--start-event NAME]
//   one_instance_helper halt SUFFIX
// "run" executes the guard with SUFFIX. A later instance ends at once with
// kSecondActivated or kSecondNotActivated. The first instance runs its message loop and
// ends with kFirstEnded + 10 * (activations seen by OnActivate) + 1 (when OnHalt ran).
// --appwindow shows a minimised window of class kAppWindowClass and hands it to the guard
// as the application window; --start-event waits for a named event before the guard runs.
namespace kw::shell::test::one_instance_helper {

constexpr uint32_t kSecondActivated = 20;
constexpr uint32_t kSecondNotActivated = 21;
constexpr uint32_t kFirstEnded = 1000;
constexpr uint32_t kFailed = 99;
constexpr uint32_t kUsage = 64;

constexpr uint32_t kHelperDeadlineMs = 60000;
constexpr const wchar_t* kAppWindowClass = L"KwOneInstanceTestApplication";

// The trimmed values of OneInstanceHelper.rc.
constexpr const char16_t* kProductName = u"Tile Agent Test";
constexpr const char16_t* kInternalName = u"OneInstanceHelper";

}  // namespace kw::shell::test::one_instance_helper
