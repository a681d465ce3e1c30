#include "transport/win32/ExchangeRecordBase.h"

#include "util/FileLocations.h"
#include "util/TextConversion.h"

namespace kw::transport {

bool ModuleFileNameIs(std::u16string_view AModuleFileName, std::u16string_view AFileName) {
  const size_t folderEnd = AModuleFileName.find_last_of(u"\\/:");
  const std::u16string_view fileName =
      folderEnd == std::u16string_view::npos ? AModuleFileName : AModuleFileName.substr(folderEnd + 1);
  return SameText(fileName, AFileName);
}

bool IsMainProcessFileName(std::u16string_view AModuleFileName) {
  return ModuleFileNameIs(AModuleFileName, u"kwcore.exe");
}

bool IsMainProcess() {
  static const bool isMainProcess = IsMainProcessFileName(ExecutablePath());
  return isMainProcess;
}

TkwCustomMappedObject::TkwCustomMappedObject(std::u16string_view AMappingName, uint32_t AMappingSize)
    : ThMappedObject({.MappingName = std::u16string(AMappingName),
                      .MappingSize = AMappingSize,
                      .LowLevelIntegrity = IsMainProcess()},
                     false) {}

}  // namespace kw::transport
