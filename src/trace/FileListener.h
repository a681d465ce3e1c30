#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "trace/MemoryListener.h"
#include "util/PlatformServices.h"

namespace kw::trace {

// Writes the buffered lines to a UTF-16LE log file. The first write of a process replaces
// the previous file; the file stays open, readable by others, until the listener goes.
class TtsFileListener : public TtsMemoryListener {
 public:
  TtsFileListener(std::u16string_view AName, int64_t ABuffSize, std::u16string_view AFileName);
  ~TtsFileListener() override;

  const std::u16string& FileName() const { return FFileName; }
  void DeleteLogFile();

 protected:
  void DoFlush() override { WriteOut(); }
  // Opens the log file the write-outs append to; nullptr when it cannot be opened. A
  // measurement overrides it to see what a line costs without the flush to disk.
  virtual std::unique_ptr<platform::TSharedReadFile> OpenLogFile();

 private:
  void WriteOut();

  std::u16string FFileName;
  bool FLogFileDeleted = false;
  std::unique_ptr<platform::TSharedReadFile> FLogFile;
};

}  // namespace kw::trace
