#include "trace/TraceListenerList.h"

#include <algorithm>

#include "util/TextConversion.h"

namespace kw::trace {

int TtsTraceListenerList::RegisterListener(TtsCustomTraceListener* AListener) {
  TLockGuard guard(*this);
  if (Contains(AListener)) return -1;
  std::lock_guard membership(FMembershipLock);
  FList.push_back(AListener);
  FCount = FList.size();
  return static_cast<int>(FList.size()) - 1;
}

bool TtsTraceListenerList::UnRegisterListener(TtsCustomTraceListener* AListener) {
  TLockGuard guard(*this);
  for (auto it = FList.begin(); it != FList.end(); ++it) {
    if (*it == AListener) {
      std::lock_guard membership(FMembershipLock);
      FList.erase(it);
      FCount = FList.size();
      return true;
    }
  }
  return false;
}

TtsCustomTraceListener* TtsTraceListenerList::GetListener(std::u16string_view AName) {
  TLockGuard guard(*this);
  for (auto* listener : FList) {
    if (SameText(listener->Name(), AName)) return listener;
  }
  return nullptr;
}

bool TtsTraceListenerList::Contains(const TtsCustomTraceListener* AListener) {
  TLockGuard guard(*this);
  return std::find(FList.begin(), FList.end(), AListener) != FList.end();
}

}  // namespace kw::trace
