#include "shell/win32/VersionStrings.h"

#include <windows.h>

#include <vector>

#include "util/TextFormat.h"

namespace kw::shell {

namespace {

std::u16string QueryString(const std::vector<uint8_t>& AInfo, const std::u16string& ABlock,
                           std::u16string_view AKey) {
  const std::u16string path = ABlock + u"\\" + std::u16string(AKey);
  void* value = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(AInfo.data(), reinterpret_cast<const wchar_t*>(path.c_str()), &value, &length) ||
      !value) {
    return {};
  }
  // The length counts characters and usually the terminating zero as well.
  std::u16string text(static_cast<const char16_t*>(value), length);
  if (const size_t end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
  return text;
}

// The string-table block of the first language the resource lists; US English in Unicode
// when it lists none.
std::u16string StringTableBlock(const std::vector<uint8_t>& AInfo) {
  struct TTranslation {
    WORD Language;
    WORD CodePage;
  };
  void* value = nullptr;
  UINT length = 0;
  if (::VerQueryValueW(AInfo.data(), L"\\VarFileInfo\\Translation", &value, &length) && value &&
      length >= sizeof(TTranslation)) {
    const auto* translation = static_cast<const TTranslation*>(value);
    return Format(u"\\StringFileInfo\\%.4x%.4x",
                  {uint32_t{translation->Language}, uint32_t{translation->CodePage}});
  }
  return u"\\StringFileInfo\\040904b0";
}

}  // namespace

TVersionStrings ReadVersionStrings(std::u16string_view AFileName) {
  const std::u16string fileName(AFileName);
  const auto* name = reinterpret_cast<const wchar_t*>(fileName.c_str());
  DWORD handle = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(name, &handle);
  if (size == 0) return {};
  std::vector<uint8_t> info(size);
  if (!::GetFileVersionInfoW(name, 0, size, info.data())) return {};
  const std::u16string block = StringTableBlock(info);
  return {QueryString(info, block, u"ProductName"), QueryString(info, block, u"InternalName")};
}

}  // namespace kw::shell
