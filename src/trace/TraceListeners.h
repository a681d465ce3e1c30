#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "properties/StreamStorage.h"
#include "trace/TraceSystem.h"
#include "trace/TraceText.h"
#include "util/PlatformServices.h"
#include "util/Streams.h"

namespace kw::trace {

// One memory bank: serialised trace objects one after another.
class TtsBankStream : public TMemoryStream {
 public:
  int64_t RecordCount() const { return FRecordCount; }
  void CountRecord() { ++FRecordCount; }
  int64_t CurrentRecord() const { return FCurrentRecord; }
  void SetCurrentRecord(int64_t AValue) { FCurrentRecord = AValue; }
  bool isEmpty() const { return FRecordCount == 0; }

  void ClearBank();
  void SavePosition() { FOldPosition = Position(); }
  void RestorePosition() { SetPosition(FOldPosition); }

 private:
  int64_t FOldPosition = 0;
  int64_t FRecordCount = 0;
  int64_t FCurrentRecord = 0;
};

// The storage of the bank manager, re-pointed to whichever bank is current.
class TtsStreamStorage : public properties::TkwStreamStorage {
 public:
  using properties::TkwStreamStorage::SetStream;
  using properties::TkwStreamStorage::TkwStreamStorage;
};

// Keeps the most recent trace objects in two banks: the one being filled and the one filled
// before it. A bank that grows past MinSize makes the other bank current and fires
// OnBeginNewBank.
class TtsBankManager {
 public:
  explicit TtsBankManager(int64_t AMinSize);

  int64_t MinSize() const { return FMinSize; }
  std::function<void()> OnBeginNewBank;

  // Appends one record; does nothing while a read is in progress.
  void WriteInfo(TTraceObject& ATraceObject);
  // Reading goes from the oldest record to the newest, and leaves the banks as they were.
  void BeginReadInfo();
  // The next trace object, or nullptr at the end or when a record cannot be read back.
  std::unique_ptr<TTraceObject> ReadInfo();
  void EndReadInfo();
  // Empties both banks.
  void Clear();

 private:
  TtsBankStream& OtherBank() { return FCurrentBank == &FBank1 ? FBank2 : FBank1; }
  void MakeCurrent(TtsBankStream& ABank);

  int64_t FMinSize;
  TtsBankStream FBank2;
  TtsBankStream FBank1;
  TtsBankStream* FCurrentBank;
  TtsStreamStorage FStorage;
  bool FInBeginReadInfo = false;
  uint8_t FBeginBankNum = 1;
};

// Keeps recent trace lines in memory, as records in two banks; only lines in which the
// "debugfilter" expression finds a match are kept while that switch is given.
class TtsMemoryListener : public TtsCustomTraceListener {
 public:
  TtsMemoryListener(std::u16string_view AName, int64_t AMinSize);
  ~TtsMemoryListener() override;

  // All buffered lines, oldest first, separated by CR LF.
  std::u16string ExportToText();

 protected:
  void DoTrace(TTraceObject& ATraceObject) override;
  void DoFlush() override {}

  TtsBankManager FBankManager;

 private:
  TDebugFilter FDebugFilter;
};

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

 private:
  void WriteOut();

  std::u16string FFileName;
  bool FLogFileDeleted = false;
  std::unique_ptr<platform::TSharedReadFile> FLogFile;
};

// The text of one trace object as the log shows it.
std::u16string FormatTraceObject(const TTraceObject& ATraceObject);

}  // namespace kw::trace
