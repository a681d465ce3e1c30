#include "transport/win32/KeywardDispatcher.h"

#include <string>

#include "trace/TraceCall.h"
#include "transport/win32/ExchangeRecordBase.h"
#include "transport/win32/ProcessExchangeRecords.h"
#include "util/LockableObjects.h"
#include "util/win32/HandleValue.h"
#include "util/win32/UniqueHandle.h"

namespace kw::transport {

namespace {

// The event identifier of the transport's send path.
constexpr int32_t SendTraceEventID = 10010;

uint32_t WindowProcess(HWND AWindow) {
  DWORD process = 0;
  ::GetWindowThreadProcessId(AWindow, &process);
  return process;
}

}  // namespace

bool IsMainProcessImage(uint32_t AProcessID) {
  if (AProcessID == 0) return false;
  // Granted for processes of the session at any integrity level; the name is all it gives.
  const unique_handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, AProcessID));
  if (!process) return false;
  std::wstring path(32768, L'\0');
  DWORD size = static_cast<DWORD>(path.size());
  if (!::QueryFullProcessImageNameW(process.Get(), 0, path.data(), &size)) return false;
  return IsMainProcessFileName(std::u16string_view(reinterpret_cast<const char16_t*>(path.data()), size));
}

bool TKeywardDispatcher::IsMainProcessWindow(HWND AWindow, uint32_t AProcessID) {
  if (!AWindow || AProcessID == 0) return false;
  std::lock_guard<std::mutex> guard(FCheckedLock);
  // Keyed by the owner as well: a handle value that comes back for a window of another
  // process is checked again.
  if (FChecked.Window != AWindow || FChecked.ProcessID != AProcessID) {
    FChecked = {AWindow, AProcessID, IsMainProcessImage(AProcessID)};
  }
  return FChecked.IsMainProcess;
}

std::unique_ptr<TtsCustomDispatchMessageContext> TKeywardDispatcher::CreateDispatchContext(
    TtsCustomMessage& AMessage) {
  const HWND window = ReadMainProcessDestination().Window;
  // No main process, or one that has gone: nothing is written for a dispatch that cannot go.
  if (!::IsWindow(window)) return nullptr;
  const uint32_t process = WindowProcess(window);
  if (AMessage.CarriesSecrets() && !IsMainProcessWindow(window, process)) {
    KW_TRACE(trace::etInfo, SendTraceEventID,
             u"TKeywardDispatcher: %1 not sent, window %2 of process %3 is not the main process",
             AMessage.GetClassName(), HandleToUInt32(window), process);
    return nullptr;
  }
  return CreateDispatchContextTo(AMessage, window, process != 0 && process == ::GetCurrentProcessId());
}

TKeywardDispatcher& KeywardDispatcher() {
  // Freed at program end.
  static std::unique_ptr<TKeywardDispatcher> dispatcher;
  TLockableObject::TLockGuard guard(SingletonLock());
  if (!dispatcher) dispatcher = std::make_unique<TKeywardDispatcher>();
  return *dispatcher;
}

}  // namespace kw::transport
