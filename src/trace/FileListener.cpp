#include "trace/FileListener.h"

#include "util/ByteOrder.h"

namespace kw::trace {

namespace {

std::u16string ExtractFileDir(std::u16string_view AFileName) {
  const size_t delimiter = AFileName.find_last_of(u"\\/");
  return delimiter == std::u16string_view::npos ? std::u16string()
                                                : std::u16string(AFileName.substr(0, delimiter));
}

constexpr std::u16string_view LineBreak = u"\r\n";

}  // namespace

TtsFileListener::TtsFileListener(std::u16string_view AName, int64_t ABuffSize, std::u16string_view AFileName)
    : TtsMemoryListener(AName, ABuffSize), FFileName(AFileName) {
  FBankManager.SetOnBeginNewBank(TtsBankManager::TBeginNewBankEvent::Bind<&TtsFileListener::WriteOut>(this));
}

TtsFileListener::~TtsFileListener() { Unregister(); }

void TtsFileListener::DeleteLogFile() { platform::DeleteFileForced(FFileName); }

std::unique_ptr<platform::TSharedReadFile> TtsFileListener::OpenLogFile() {
  return platform::OpenSharedReadFile(FFileName);
}

void TtsFileListener::DoTrace(TTraceObject& ATraceObject) {
  // Banks without room take each line only to overflow at once and write it out alone:
  // such a line goes to the file straight away, without the round trip through a bank.
  if (FBankManager.MinSize() > 0) {
    TtsMemoryListener::DoTrace(ATraceObject);
    return;
  }
  const std::u16string_view line = FFormatter.Format(ATraceObject);
  if (DebugFilterKeeps(line)) WriteText(line);
}

void TtsFileListener::WriteOut() {
  const std::u16string text = ExportToText();
  FBankManager.Clear();
  WriteText(text);
}

void TtsFileListener::WriteText(std::u16string_view AText) {
  // Nothing to write: no empty line, and no file made for nothing.
  if (AText.empty()) return;
  if (!FLogFileDeleted) {
    FLogFileDeleted = true;
    if (platform::FileExists(FFileName)) DeleteLogFile();
  }
  // Once open, the file is not looked for again: Windows lets nobody delete or rename it
  // while it is open, as it is not shared for deletion.
  if (!FLogFile) {
    if (!platform::FileExists(FFileName)) {
      const std::u16string folder = ExtractFileDir(FFileName);
      static constexpr uint8_t ByteOrderMark[] = {0xFF, 0xFE};
      if (!folder.empty() && !platform::ForceDirectories(folder)) return;
      if (!platform::CreateFileWithContent(FFileName, ByteOrderMark, sizeof(ByteOrderMark))) return;
    }
    FLogFile = OpenLogFile();
    if (!FLogFile) return;
    FLogFileHasLines = FLogFile->Size() > 2;
  }
  const std::u16string_view lineBreak = FLogFileHasLines ? LineBreak : std::u16string_view();
  if (FBytes.capacity() > KeptBytesCapacity) std::vector<uint8_t>().swap(FBytes);
  FBytes.resize(2 * (lineBreak.size() + AText.size()));
  StoreUtf16LittleEndian(FBytes.data(), lineBreak);
  StoreUtf16LittleEndian(FBytes.data() + 2 * lineBreak.size(), AText);
  // Failures cost these lines and nothing else; the caller is tracing and must not see them.
  if (!FLogFile->Append(FBytes.data(), FBytes.size())) {
    // Part of it may have been written.
    FLogFileHasLines = FLogFile->Size() > 2;
    return;
  }
  FLogFileHasLines = true;
  FLogFile->Flush();
}

}  // namespace kw::trace
