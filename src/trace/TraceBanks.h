#pragma once

#include <cstdint>
#include <memory>

#include "properties/StreamStorage.h"
#include "util/MethodEvent.h"
#include "util/Streams.h"

namespace kw::trace {

class TTraceObject;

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

  using TBeginNewBankEvent = TMethodEvent<>;

  int64_t MinSize() const { return FMinSize; }
  const TBeginNewBankEvent& OnBeginNewBank() const { return FOnBeginNewBank; }
  void SetOnBeginNewBank(TBeginNewBankEvent AHandler) { FOnBeginNewBank = AHandler; }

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
  TBeginNewBankEvent FOnBeginNewBank;
};

}  // namespace kw::trace
