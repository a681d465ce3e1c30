#include "trace/TraceSource.h"

#include <mutex>
#include <new>

#include "trace/TraceObject.h"
#include "trace/TraceSystem.h"
#include "trace/TraceText.h"
#include "util/FileLocations.h"

namespace kw::trace {

namespace {

// Held through a pointer, made when an activity begins and freed when the last one ends:
// a thread-local object with a destructor is freed before its destructor runs when a
// thread of a MinGW build exits, and the destructor then corrupts the heap.
thread_local std::u16string* ActivityPath = nullptr;

// The profile folder as masking needs it: kept once found, asked again while the shell
// gives none.
std::u16string_view MaskedProfile() {
  static std::mutex lock;
  static std::u16string profile;
  static std::atomic<bool> found{false};
  if (found.load(std::memory_order_acquire)) return profile;
  std::lock_guard guard(lock);
  if (!found.load(std::memory_order_relaxed)) {
    profile = ProfileFolder();
    if (profile.empty()) return {};
    found.store(true, std::memory_order_release);
  }
  return profile;
}

}  // namespace

const std::u16string& CurrentActivityPath() {
  static const std::u16string none;
  return ActivityPath ? *ActivityPath : none;
}

TtsTraceSource& TtsTraceSource::Off() noexcept {
  // Made in storage that is never destroyed, without allocating: it is asked for at program
  // end, and when a lookup failed for want of memory.
  alignas(TtsTraceSource) static unsigned char storage[sizeof(TtsTraceSource)];
  static TtsTraceSource* const off = new (storage) TtsTraceSource(nullptr, u"");
  return *off;
}

bool TtsTraceSource::Takes(TtsEventType AEventType, int32_t AEventID) const noexcept {
  try {
    return FTraceSystem && FTraceSystem->Takes(FName, AEventType, AEventID);
  } catch (...) {
    return false;
  }
}

void TtsTraceSource::Trace(TtsEventType AEventType, int32_t AEventID, std::u16string_view AMessage,
                           std::initializer_list<TTraceArg> AArgs) noexcept {
  // An event that no listener takes is dropped before anything is built for it.
  if (!Enabled() || !Takes(AEventType, AEventID)) return;
  try {
    auto object = FTraceSystem->NewTraceObject();
    object->SetSourceName(FName);
    object->SetEventType(static_cast<int32_t>(AEventType));
    object->SetEventID(AEventID);
    object->SetMaskedMessage(AMessage, MaskedProfile());
    object->SetArguments(AArgs, MaskedProfile());
    FTraceSystem->ProcessTrace(std::move(object));
  } catch (...) {
    // Tracing never fails its caller; the event is lost.
  }
}

std::u16string TtsTraceSource::BeginActivity(std::u16string_view AActivityID) {
  std::u16string id = AActivityID.empty() ? NewActivityID() : std::u16string(AActivityID);
  if (ActivityPath) {
    *ActivityPath += u'/';
    *ActivityPath += id;
  } else {
    ActivityPath = new std::u16string(id);
  }
  Trace(etInfo, 0, u">>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>");
  return id;
}

void TtsTraceSource::EndActivity() {
  Trace(etInfo, 0, u"<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<");
  if (!ActivityPath) return;
  const size_t slash = ActivityPath->rfind(u'/');
  if (slash != std::u16string::npos) {
    ActivityPath->resize(slash);
  } else {
    delete ActivityPath;
    ActivityPath = nullptr;
  }
}

void TtsTraceSource::Flush() {
  if (FTraceSystem) FTraceSystem->Flush();
}

}  // namespace kw::trace
