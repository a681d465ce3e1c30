#pragma once

#include <string>
#include <string_view>

// The master password travels to the main process enciphered with the default cipher,
// keyed by a password both processes are built with. Nothing else the Metro messages carry
// is enciphered.
namespace kw::metro_ui {

// The shared cipher password: a GUID in its 38-character braced form, set when the program
// is built and identical in the main process.
std::u16string_view MetroCipherPassword();

// A new default cipher keyed by the shared password (the cipher's own key length, no key
// flags) enciphers or deciphers AValue; the cipher is freed on every path. Both raise
// security::EkwSecurity when there is no default provider or cipher.
std::u16string EncodeMetroPassword(std::u16string_view AValue);
std::u16string DecodeMetroPassword(std::u16string_view AValue);

}  // namespace kw::metro_ui
