#include "util/NotifyingMemoryStream.h"

#include <filesystem>
#include <fstream>
#include <limits>

#include "util/Exceptions.h"
#include "util/TextFormat.h"

namespace kw {

namespace {

std::filesystem::path FilePath(std::u16string_view AFileName) { return std::filesystem::path(AFileName); }

EStreamError FileError(std::u16string_view AText, std::u16string_view AFileName) {
  return EStreamError(Format(AText, {AFileName}));
}

}  // namespace

int32_t TNotifyingMemoryStream::Write(const void* ABuffer, int32_t ACount) {
  const int32_t written = FMemoryStream.Write(ABuffer, ACount);
  Changed();
  return written;
}

void TNotifyingMemoryStream::Clear() {
  FMemoryStream.Clear();
  if (FClearNotice == TClearNotice::Notify) Changed();
}

void TNotifyingMemoryStream::LoadFromStream(TStream& AStream) {
  FMemoryStream.LoadFromStream(AStream);
  Changed();
}

void TNotifyingMemoryStream::LoadFromFile(std::u16string_view AFileName) {
  std::ifstream file(FilePath(AFileName), std::ios::binary | std::ios::ate);
  if (!file) throw FileError(u"Cannot open file \"%s\".", AFileName);
  const std::streamoff size = file.tellg();
  if (size < 0 || size > std::numeric_limits<int32_t>::max())
    throw FileError(u"Cannot read file \"%s\".", AFileName);
  // Read into a zeroing buffer first, so that a failed read leaves the content as it was.
  ThSecuredMemoryStream content;
  content.SetSize(size);
  file.seekg(0);
  if (size > 0 && !file.read(reinterpret_cast<char*>(content.Memory()), size)) {
    throw FileError(u"Cannot read file \"%s\".", AFileName);
  }
  FMemoryStream.LoadFromStream(content);
  Changed();
}

void TNotifyingMemoryStream::SaveToFile(std::u16string_view AFileName) {
  std::ofstream file(FilePath(AFileName), std::ios::binary | std::ios::trunc);
  if (!file) throw FileError(u"Cannot create file \"%s\".", AFileName);
  const auto size = static_cast<std::streamsize>(Size());
  if (size > 0) file.write(reinterpret_cast<const char*>(Memory()), size);
  file.close();
  if (!file) throw FileError(u"Cannot write file \"%s\".", AFileName);
}

}  // namespace kw
