#include "security/SecurityObjects.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "security/SecurityProviders.h"
#include "util/ByteOrder.h"
#include "util/SecureZero.h"
#include "util/SecuredMemoryStream.h"

namespace kw::security {

void TkwCustomSecurityObject::Assign(const TkwCustomSecurityObject* ASource) {
  if (!ASource) return;
  FProvider = ASource->FProvider;
  FName = ASource->FName;
  FKeyLength = ASource->FKeyLength;
}

std::string TkwCustomHash::CalcStringHashA(std::string_view AStr) {
  if (AStr.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw EkwSecurity(u"Text too long to hash");
  return CalcBuffer(AStr.data(), static_cast<int32_t>(AStr.size()));
}

std::string TkwCustomHash::CalcStringHashW(std::u16string_view AStr) {
  if (AStr.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2)) {
    throw EkwSecurity(u"Text too long to hash");
  }
  // The text may be a password: its byte copy is wiped when released.
  ThSecuredMemoryStream bytes;
  bytes.SetSize(static_cast<int64_t>(2 * AStr.size()));
  StoreUtf16LittleEndian(bytes.Memory(), AStr);
  return CalcBuffer(bytes.Memory(), static_cast<int32_t>(bytes.GetSize()));
}

std::string TkwCustomHash::CalcFileHashW(std::u16string_view AFileName) {
  std::error_code error;
  const std::filesystem::path path(AFileName);
  if (!std::filesystem::is_regular_file(path, error)) return {};
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  std::vector<char> content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad() || content.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return {};
  // A file of no bytes cannot be mapped on Windows, so callers have always been given empty
  // text for it, not the digest of no bytes.
  if (content.empty()) return {};
  return CalcBuffer(content.data(), static_cast<int32_t>(content.size()));
}

bool TkwCipherInfo::IsDefault() const { return Provider() && Provider()->DefaultCipherType() == FCipherType; }

}  // namespace kw::security
