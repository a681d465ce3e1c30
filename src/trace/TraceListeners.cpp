#include "trace/TraceListeners.h"

#include <vector>

#include "trace/TraceObject.h"
#include "util/CommandLine.h"
#include "util/DateTimeFormat.h"

namespace kw::trace {

namespace {

constexpr std::u16string_view TimeStampFormat = u"dd.mm.yyyy hh:nn:ss.zzz";

std::u16string ExtractFileDir(std::u16string_view AFileName) {
  const size_t delimiter = AFileName.find_last_of(u"\\/");
  return delimiter == std::u16string_view::npos ? std::u16string() : std::u16string(AFileName.substr(0, delimiter));
}

}  // namespace

std::u16string FormatTraceObject(const TTraceObject& ATraceObject) {
  std::vector<std::u16string> args;
  args.reserve(ATraceObject.Arguments().Count());
  for (const auto& arg : ATraceObject.Arguments()) args.push_back(arg->AsString());
  std::u16string timeStamp;
  AppendDateTime(timeStamp, TimeStampFormat, ATraceObject.TimeStamp(), platform::UserFormatSettings());
  return FormatTraceLine(timeStamp, ATraceObject.SourceName(), ATraceObject.ActivityID(), ATraceObject.EventType(),
                         ATraceObject.EventID(), FillArguments(ATraceObject.Message(), args));
}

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
  if (OnBeginNewBank) OnBeginNewBank();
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

TtsMemoryListener::TtsMemoryListener(std::u16string_view AName, int64_t AMinSize)
    : TtsCustomTraceListener(AName), FBankManager(AMinSize) {}

TtsMemoryListener::~TtsMemoryListener() { Unregister(); }

void TtsMemoryListener::DoTrace(TTraceObject& ATraceObject) {
  // The command line is read once per line: the switch and its value from the same text.
  const std::u16string commandLine = ProcessCommandLine();
  if (CmdLineSwitchPresent(commandLine, u"debugfilter") &&
      !FDebugFilter.Matches(CmdLineSwitchValue(commandLine, u"debugfilter"), FormatTraceObject(ATraceObject))) {
    return;
  }
  FBankManager.WriteInfo(ATraceObject);
}

std::u16string TtsMemoryListener::ExportToText() {
  TLockGuard guard(*this);
  // The read ends however the export does: a bank left in reading mode takes no more lines.
  struct TReading {
    TtsBankManager& Banks;
    explicit TReading(TtsBankManager& ABanks) : Banks(ABanks) { Banks.BeginReadInfo(); }
    ~TReading() { Banks.EndReadInfo(); }
  } reading(FBankManager);
  std::u16string text;
  while (auto object = FBankManager.ReadInfo()) {
    if (!text.empty()) text += u"\r\n";
    text += FormatTraceObject(*object);
  }
  return text;
}

TtsFileListener::TtsFileListener(std::u16string_view AName, int64_t ABuffSize, std::u16string_view AFileName)
    : TtsMemoryListener(AName, ABuffSize), FFileName(AFileName) {
  FBankManager.OnBeginNewBank = [this] { WriteOut(); };
}

TtsFileListener::~TtsFileListener() { Unregister(); }

void TtsFileListener::DeleteLogFile() { platform::DeleteFileForced(FFileName); }

void TtsFileListener::WriteOut() {
  std::u16string text = ExportToText();
  FBankManager.Clear();
  // Nothing buffered, nothing to write: no empty line, and no file made for nothing.
  if (text.empty()) return;
  if (!FLogFileDeleted) {
    FLogFileDeleted = true;
    if (platform::FileExists(FFileName)) DeleteLogFile();
  }
  if (!platform::FileExists(FFileName)) {
    FLogFile.reset();
    const std::u16string folder = ExtractFileDir(FFileName);
    static constexpr uint8_t ByteOrderMark[] = {0xFF, 0xFE};
    if (!folder.empty() && !platform::ForceDirectories(folder)) return;
    if (!platform::CreateFileWithContent(FFileName, ByteOrderMark, sizeof(ByteOrderMark))) return;
  }
  if (!FLogFile) FLogFile = platform::OpenSharedReadFile(FFileName);
  if (!FLogFile) return;
  if (FLogFile->Size() > 2) text.insert(0, u"\r\n");
  std::vector<uint8_t> bytes(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(text[i]);
    bytes[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
  // Failures cost these lines and nothing else; the caller is tracing and must not see them.
  if (FLogFile->Append(bytes.data(), bytes.size())) FLogFile->Flush();
}

}  // namespace kw::trace
