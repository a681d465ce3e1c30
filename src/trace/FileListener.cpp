#include "trace/FileListener.h"

#include <vector>

#include "util/ByteOrder.h"

namespace kw::trace {

namespace {

std::u16string ExtractFileDir(std::u16string_view AFileName) {
  const size_t delimiter = AFileName.find_last_of(u"\\/");
  return delimiter == std::u16string_view::npos ? std::u16string()
                                                : std::u16string(AFileName.substr(0, delimiter));
}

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
  if (!FLogFile) FLogFile = OpenLogFile();
  if (!FLogFile) return;
  if (FLogFile->Size() > 2) text.insert(0, u"\r\n");
  std::vector<uint8_t> bytes(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) StoreLittleEndian(&bytes[2 * i], text[i]);
  // Failures cost these lines and nothing else; the caller is tracing and must not see them.
  if (FLogFile->Append(bytes.data(), bytes.size())) FLogFile->Flush();
}

}  // namespace kw::trace
