#pragma once

#include <cstdio>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

// The reference main process's log: one JSON object a line, each with an "event" member and
// its "time", written and flushed at once, so that a test reading the file sees every line as
// soon as it is complete.
namespace kw::kwcore {

class TCoreLog {
 public:
  // Creates (or empties) the file; raises an error when it cannot.
  explicit TCoreLog(const std::u16string& APath);
  ~TCoreLog();
  TCoreLog(const TCoreLog&) = delete;
  TCoreLog& operator=(const TCoreLog&) = delete;

  // Writes AEntry with "event": AEvent and "time": Now() added. Safe on any thread.
  void Write(const char* AEvent, nlohmann::json AEntry = nlohmann::json::object());

  // Milliseconds of the performance counter, which every process of the machine shares, so
  // that another process can time what this one logs.
  static double Now();

 private:
  std::mutex FLock;
  std::FILE* FFile;
};

}  // namespace kw::kwcore
