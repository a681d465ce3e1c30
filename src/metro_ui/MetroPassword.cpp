#include "metro_ui/MetroPassword.h"

#include <memory>

#include "security/SecurityProviders.h"

namespace kw::metro_ui {

namespace {

// Set by the build from its cipher-password setting, which the configure step checks.
constexpr std::u16string_view CipherPassword = u"" KW_METRO_CIPHER_PASSWORD;
static_assert(CipherPassword.size() == 38 && CipherPassword.front() == u'{' && CipherPassword.back() == u'}',
              "the cipher password is a GUID in braces");

std::unique_ptr<security::TkwCustomCipher> CreateMetroCipher() {
  std::unique_ptr<security::TkwCustomCipher> cipher = security::kwCreateDefaultCipher();
  cipher->InitializeCipher(CipherPassword, 0, 0);
  return cipher;
}

}  // namespace

std::u16string_view MetroCipherPassword() { return CipherPassword; }

std::u16string EncodeMetroPassword(std::u16string_view AValue) {
  return CreateMetroCipher()->EncodeString(AValue);
}

std::u16string DecodeMetroPassword(std::u16string_view AValue) {
  return CreateMetroCipher()->DecodeString(AValue);
}

}  // namespace kw::metro_ui
