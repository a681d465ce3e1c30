#include "metro/win32/PlatformContext.h"

#include <objbase.h>

namespace kw::metro {

namespace {

// Whether this thread's join succeeded; a plain flag, which leaves nothing for the thread's
// end to destroy.
thread_local bool JoinedComApartment = false;

}  // namespace

void JoinThreadToComApartment() { JoinedComApartment = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)); }

void LeaveThreadComApartment() {
  if (JoinedComApartment) ::CoUninitialize();
  JoinedComApartment = false;
}

void SetUpPlatformContext(TPlatformContext& AContext, std::shared_ptr<TCallCounter> ACounter,
                          TBoundedCalls::TSettings ASettings,
                          std::function<bool(const TApplication&, TPlatformCalls&)> AAnswers) {
  auto calls = std::make_shared<TPlatformCalls>(0);
  ASettings.ThreadStart = JoinThreadToComApartment;
  ASettings.ThreadEnd = LeaveThreadComApartment;
  ASettings.Answers = [calls, answers = std::move(AAnswers)](const TApplication& AApplication) {
    return answers(AApplication, *calls);
  };
  AContext.Counter = std::move(ACounter);
  AContext.Calls = std::move(calls);
  AContext.Bounded = std::make_shared<TBoundedCalls>(std::move(ASettings));
}

}  // namespace kw::metro
