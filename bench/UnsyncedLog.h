#pragma once

#include <memory>
#include <string>

#include "trace/FileListener.h"
#include "trace/MetroTraceFilter.h"
#include "trace/TileAgentLog.h"
#include "trace/TraceSystem.h"
#include "util/PlatformServices.h"

// The program's log as TTileAgentLog sets it up, but never synced to disk: what a written
// line costs without the flush's system call, for the timing programs to show beside the
// log as it is.
namespace kw::trace::bench {

class TUnsyncedFile : public platform::TSharedReadFile {
 public:
  explicit TUnsyncedFile(std::unique_ptr<platform::TSharedReadFile> AFile) : FFile(std::move(AFile)) {}
  int64_t Size() override { return FFile->Size(); }
  bool Append(const void* AData, size_t ASize) override { return FFile->Append(AData, ASize); }
  bool Flush() override { return true; }

 private:
  std::unique_ptr<platform::TSharedReadFile> FFile;
};

class TUnsyncedFileListener : public TtsFileListener {
 public:
  using TtsFileListener::TtsFileListener;
  ~TUnsyncedFileListener() override { Unregister(); }

 protected:
  std::unique_ptr<platform::TSharedReadFile> OpenLogFile() override {
    auto file = TtsFileListener::OpenLogFile();
    return file ? std::make_unique<TUnsyncedFile>(std::move(file)) : nullptr;
  }
};

// Registered on the process-wide system, in the logs folder of its configuration, for as
// long as it lives.
class TUnsyncedLog {
 public:
  TUnsyncedLog()
      : FListener(
            TTileAgentLog::ListenerName, 0,
            (TraceSystem().Configuration() ? TraceSystem().Configuration()->LogsPath() : std::u16string()) +
                std::u16string(TTileAgentLog::LogFileName)) {
    FListener.SetTraceFilter(&FFilter);
    TraceSystem().AddListener(&FListener, true);
  }
  TUnsyncedLog(const TUnsyncedLog&) = delete;
  TUnsyncedLog& operator=(const TUnsyncedLog&) = delete;

 private:
  TtsMetroTraceFilter FFilter;
  TUnsyncedFileListener FListener;
};

}  // namespace kw::trace::bench
