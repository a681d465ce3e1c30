// What one detection of the test sign-in application's form costs through the accessibility
// backend under Wine: the seam's calls, the calls that reached the application's process, and
// the wall time of the hub's look at the focus change, beside the seam's calls of the same
// look at the scripted desktop's plain sign-in page.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "metro/DetectingFocusHandler.h"
#include "metro/sim/SimScenario.h"
#include "metro/win32/MsaaAutomation.h"
#include "metro/win32/SignInAppProcess.h"

namespace {

using namespace kw::metro;
using test::TDetectingFocusHandler;

constexpr int Detections = 20;

// One detection: a new hub (a new handler, list and session cache) sees the focus arrive.
TDetectingFocusHandler::TPass DetectOnApplication(const std::shared_ptr<TMsaaAutomation>& AAutomation,
                                                  test::TSignInAppProcess& AApplication, int AFocus) {
  auto handler = std::make_shared<TDetectingFocusHandler>(AAutomation);
  const auto subscription = AAutomation->AddFocusChangedEventHandler(EventCacheRequest(), handler);
  AApplication.Focus(AFocus);
  AAutomation->FlushEvents(kw::test::kTestDeadlineMs);
  if (subscription) AAutomation->RemoveFocusChangedEventHandler(*subscription);
  const auto passes = handler->Passes();
  return passes.size() == 1 ? passes.front() : TDetectingFocusHandler::TPass{};
}

TDetectingFocusHandler::TPass DetectOnScriptedDesktop(const char* AFocus) {
  auto desktop = LoadScenarioFile(KW_METRO_SCENARIOS "/plain-sign-in.json", 1);
  auto automation = desktop->CreateAutomation();
  auto handler = std::make_shared<TDetectingFocusHandler>(automation);
  const auto subscription = automation->AddFocusChangedEventHandler(EventCacheRequest(), handler);
  desktop->Focus(AFocus);
  desktop->WaitForEvents();
  if (subscription) automation->RemoveFocusChangedEventHandler(*subscription);
  const auto passes = handler->Passes();
  return passes.size() == 1 ? passes.front() : TDetectingFocusHandler::TPass{};
}

double Milliseconds(std::chrono::nanoseconds ATime) {
  return std::chrono::duration<double, std::milli>(ATime).count();
}

}  // namespace

int main() {
  const kw::TComInitialization com(COINIT_MULTITHREADED);
  test::TSignInAppProcess application(u"plain");
  auto automation = std::make_shared<TMsaaAutomation>(application.ProcessId());
  for (const auto& [focus, name] :
       {std::pair{kw::signin::IdPassword, "password"}, {kw::signin::IdLogin, "login"}}) {
    std::vector<TDetectingFocusHandler::TPass> passes;
    for (int i = 0; i < Detections; ++i) {
      // The focus moves away first, so that each detection sees a change.
      application.Focus(focus == kw::signin::IdPassword ? kw::signin::IdLogin : kw::signin::IdPassword);
      automation->FlushEvents(kw::test::kTestDeadlineMs);
      passes.push_back(DetectOnApplication(automation, application, focus));
      if (!passes.back().Form) {
        std::printf("focus on the %s box: no form detected\n", name);
        return 1;
      }
    }
    std::sort(passes.begin(), passes.end(), [](const auto& A, const auto& B) { return A.Time < B.Time; });
    const auto sim = DetectOnScriptedDesktop(name);
    std::printf(
        "focus on the %s box, %d detections through MSAA under Wine: seam calls %llu, calls reaching the "
        "application %llu, wall time median %.2f ms (min %.2f, max %.2f); scripted desktop: seam calls "
        "%llu, platform calls %llu\n",
        name, Detections, static_cast<unsigned long long>(passes.front().Calls),
        static_cast<unsigned long long>(passes.front().PlatformCalls),
        Milliseconds(passes[Detections / 2].Time), Milliseconds(passes.front().Time),
        Milliseconds(passes.back().Time), static_cast<unsigned long long>(sim.Calls),
        static_cast<unsigned long long>(sim.PlatformCalls));
  }
  return 0;
}
