#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "trace/MemoryListener.h"
#include "util/PlatformServices.h"

namespace kw::trace {

// Writes the buffered lines to a UTF-16LE log file. The first write of a process replaces
// the previous file; the file stays open, readable by others, until the listener goes.
// With a bank size of 0 every line is written, and flushed to disk, as it is traced.
class TtsFileListener : public TtsMemoryListener {
 public:
  TtsFileListener(std::u16string_view AName, int64_t ABuffSize, std::u16string_view AFileName);
  ~TtsFileListener() override;

  const std::u16string& FileName() const { return FFileName; }
  void DeleteLogFile();

 protected:
  void DoTrace(TTraceObject& ATraceObject) override;
  void DoFlush() override { WriteOut(); }
  // Opens the log file the write-outs append to; nullptr when it cannot be opened. A
  // measurement overrides it to see what a line costs without the flush to disk.
  virtual std::unique_ptr<platform::TSharedReadFile> OpenLogFile();

 private:
  // Writes out what the banks hold and empties them.
  void WriteOut();
  // Appends the lines AText to the file and flushes it; failures cost these lines only.
  void WriteText(std::u16string_view AText);

  std::u16string FFileName;
  bool FLogFileDeleted = false;
  std::unique_ptr<platform::TSharedReadFile> FLogFile;
  // Whether the open file holds a line already, so that the next one starts with CR LF.
  bool FLogFileHasLines = false;
  // The bytes of one write, kept for the next one unless there were many.
  static constexpr size_t KeptBytesCapacity = 65536;
  std::vector<uint8_t> FBytes;
};

}  // namespace kw::trace
