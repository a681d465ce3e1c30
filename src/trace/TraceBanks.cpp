#include "trace/TraceBanks.h"

#include "trace/TraceObject.h"

namespace kw::trace {

void TtsBankStream::ClearBank() {
  Clear();
  FOldPosition = FRecordCount = FCurrentRecord = 0;
}

TtsBankManager::TtsBankManager(int64_t AMinSize)
    : FMinSize(AMinSize), FCurrentBank(&FBank1), FStorage(FBank1) {
  FBank1.SetSize(AMinSize);
  FBank2.SetSize(AMinSize);
}

void TtsBankManager::MakeCurrent(TtsBankStream& ABank) {
  FCurrentBank = &ABank;
  FStorage.SetStream(ABank);
}

void TtsBankManager::WriteInfo(TTraceObject& ATraceObject) {
  if (FInBeginReadInfo) return;
  const int64_t start = FCurrentBank->Position();
  ATraceObject.SaveToStorage(&FStorage);
  if (FCurrentBank->GetSize() <= FMinSize) {
    FCurrentBank->CountRecord();
    return;
  }
  const bool recordAlone = FCurrentBank->isEmpty();
  if (recordAlone) {
    FCurrentBank->CountRecord();
  } else {
    FCurrentBank->SetSize(start);
  }
  TtsBankStream& next = OtherBank();
  MakeCurrent(next);
  next.ClearBank();
  next.SetSize(FMinSize);
  if (!recordAlone) {
    ATraceObject.SaveToStorage(&FStorage);
    next.CountRecord();
  }
  if (FOnBeginNewBank) FOnBeginNewBank();
}

void TtsBankManager::BeginReadInfo() {
  if (FInBeginReadInfo) return;
  FInBeginReadInfo = true;
  FBank1.SavePosition();
  FBank2.SavePosition();
  FBank1.SetCurrentRecord(0);
  FBank2.SetCurrentRecord(0);
  FBeginBankNum = FCurrentBank == &FBank1 ? 1 : 2;
  // The other bank, when it holds records, holds the older ones.
  if (!OtherBank().isEmpty()) MakeCurrent(OtherBank());
  FCurrentBank->SetPosition(0);
}

std::unique_ptr<TTraceObject> TtsBankManager::ReadInfo() {
  if (FCurrentBank->isEmpty()) return nullptr;
  if (FCurrentBank->CurrentRecord() >= FCurrentBank->RecordCount()) {
    TtsBankStream& other = OtherBank();
    if (other.isEmpty() || other.CurrentRecord() > 0) return nullptr;
    MakeCurrent(other);
    other.SetPosition(0);
  }
  auto object = std::make_unique<TTraceObject>();
  try {
    object->LoadFromStorage(&FStorage);
  } catch (const std::exception&) {
    return nullptr;
  }
  FCurrentBank->SetCurrentRecord(FCurrentBank->CurrentRecord() + 1);
  return object;
}

void TtsBankManager::EndReadInfo() {
  if (!FInBeginReadInfo) return;
  MakeCurrent(FBeginBankNum == 1 ? FBank1 : FBank2);
  FBank1.RestorePosition();
  FBank2.RestorePosition();
  FInBeginReadInfo = false;
}

void TtsBankManager::Clear() {
  FBank1.ClearBank();
  FBank2.ClearBank();
  MakeCurrent(FBank1);
}

}  // namespace kw::trace
