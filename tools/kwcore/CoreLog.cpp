#include "CoreLog.h"

#include <windows.h>

#include "util/Exceptions.h"

namespace kw::kwcore {

TCoreLog::TCoreLog(const std::u16string& APath)
    : FFile(::_wfopen(reinterpret_cast<const wchar_t*>(APath.c_str()), L"wb")) {
  if (!FFile) throw Exception(u"The log file " + APath + u" cannot be created");
}

TCoreLog::~TCoreLog() { std::fclose(FFile); }

void TCoreLog::Write(const char* AEvent, nlohmann::json AEntry) {
  AEntry["event"] = AEvent;
  AEntry["time"] = Now();
  // Text that is not UTF-8 (an unpaired surrogate) is written with replacement characters.
  const std::string text = AEntry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::lock_guard<std::mutex> guard(FLock);
  std::fwrite(text.data(), 1, text.size(), FFile);
  std::fflush(FFile);
}

double TCoreLog::Now() {
  LARGE_INTEGER counter, frequency;
  ::QueryPerformanceCounter(&counter);
  ::QueryPerformanceFrequency(&frequency);
  return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

}  // namespace kw::kwcore
