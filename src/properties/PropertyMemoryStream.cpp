#include "properties/PropertyMemoryStream.h"

#include <filesystem>
#include <fstream>

#include "util/Exceptions.h"
#include "util/TextFormat.h"

namespace kw::properties {

namespace {

std::filesystem::path FilePath(std::u16string_view AFileName) { return std::filesystem::path(AFileName); }

}  // namespace

int32_t TkwMemoryStream::Write(const void* ABuffer, int32_t ACount) {
  const int32_t written = FMemoryStream.Write(ABuffer, ACount);
  if (written > 0) Changed();
  return written;
}

void TkwMemoryStream::Clear() {
  FMemoryStream.Clear();
  Changed();
}

void TkwMemoryStream::LoadFromStream(TStream& AStream) {
  FMemoryStream.LoadFromStream(AStream);
  Changed();
}

void TkwMemoryStream::LoadFromFile(std::u16string_view AFileName) {
  std::ifstream file(FilePath(AFileName), std::ios::binary | std::ios::ate);
  if (!file) throw EStreamError(Format(u"Cannot open file \"%s\"", {AFileName}));
  const std::streamoff size = file.tellg();
  if (size < 0) throw EStreamError(Format(u"Cannot read file \"%s\"", {AFileName}));
  file.seekg(0);
  ThSecuredMemoryStream content;
  content.SetSize(size);
  if (size > 0 && !file.read(reinterpret_cast<char*>(content.Memory()), size)) {
    throw EStreamError(Format(u"Cannot read file \"%s\"", {AFileName}));
  }
  LoadFromStream(content);
}

void TkwMemoryStream::SaveToFile(std::u16string_view AFileName) {
  std::ofstream file(FilePath(AFileName), std::ios::binary | std::ios::trunc);
  if (!file) throw EStreamError(Format(u"Cannot create file \"%s\"", {AFileName}));
  const auto size = static_cast<std::streamsize>(GetSize());
  if (size > 0) file.write(reinterpret_cast<const char*>(Memory()), size);
  file.close();
  if (!file) throw EStreamError(Format(u"Cannot write file \"%s\"", {AFileName}));
}

}  // namespace kw::properties
