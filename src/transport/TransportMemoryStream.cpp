#include "transport/TransportMemoryStream.h"

#include <filesystem>
#include <fstream>
#include <limits>

#include "util/Exceptions.h"
#include "util/TextFormat.h"

namespace kw::transport {

int32_t TtsMemoryStream::Write(const void* ABuffer, int32_t ACount) {
  const int32_t written = FMemoryStream.Write(ABuffer, ACount);
  Changed();
  return written;
}

void TtsMemoryStream::LoadFromStream(TStream& AStream) {
  FMemoryStream.LoadFromStream(AStream);
  Changed();
}

void TtsMemoryStream::LoadFromFile(const std::u16string& AFileName) {
  std::ifstream file(std::filesystem::path(AFileName), std::ios::binary | std::ios::ate);
  if (!file) throw EStreamError(Format(u"Cannot open file \"%s\".", {AFileName}));
  const std::streamoff size = file.tellg();
  if (size < 0 || size > std::numeric_limits<int32_t>::max()) {
    throw EStreamError(Format(u"Cannot read file \"%s\".", {AFileName}));
  }
  // Read into a zeroing buffer first, so that a failed read leaves the content as it was.
  ThSecuredMemoryStream buffer;
  buffer.SetSize(size);
  file.seekg(0);
  if (size > 0 && !file.read(reinterpret_cast<char*>(buffer.Memory()), size)) {
    throw EStreamError(Format(u"Cannot read file \"%s\".", {AFileName}));
  }
  FMemoryStream.LoadFromStream(buffer);
  Changed();
}

void TtsMemoryStream::SaveToFile(const std::u16string& AFileName) {
  std::ofstream file(std::filesystem::path(AFileName), std::ios::binary | std::ios::trunc);
  if (!file) throw EStreamError(Format(u"Cannot create file \"%s\".", {AFileName}));
  const int64_t size = FMemoryStream.GetSize();
  if (size > 0) file.write(reinterpret_cast<const char*>(FMemoryStream.Memory()), size);
  file.flush();
  if (!file) throw EStreamError(Format(u"Cannot write file \"%s\".", {AFileName}));
}

}  // namespace kw::transport
