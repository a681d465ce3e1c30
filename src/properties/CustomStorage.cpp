#include "properties/CustomStorage.h"

#include <exception>

namespace kw::properties {

// A storage that lacks a record's bookkeeping (a truncated stream, a storage that keeps no
// names) still loads what it holds: the caller supplies what the record should have said.
int32_t TkwCustomStorage::ReadPropertyCount(int32_t ADefault) {
  try {
    return ReadInteger(u"PropCount");
  } catch (const std::exception&) {
    return ADefault;
  }
}

bool TkwCustomStorage::ReadPropertyName(std::u16string_view ADefault, std::u16string& AValue) {
  try {
    AValue = ReadString(u"Name");
    return true;
  } catch (const std::exception&) {
    AValue = ADefault;
    return false;
  }
}

bool TkwCustomStorage::ReadPropertyType(std::u16string_view ADefault, std::u16string& AValue) {
  try {
    AValue = ReadString(u"Type");
    return true;
  } catch (const std::exception&) {
    AValue = ADefault;
    return false;
  }
}

void TkwCustomStorage::WritePropertyCount(int32_t AValue) { WriteInteger(u"PropCount", AValue); }

void TkwCustomStorage::WritePropertyName(std::u16string_view AValue) { WriteString(u"Name", AValue); }

void TkwCustomStorage::WritePropertyType(std::u16string_view AValue) { WriteString(u"Type", AValue); }

TkwStorageRef TkwCustomStorage::GetStorage(int32_t /*AIndex*/) { return GetStorage(std::u16string_view()); }

}  // namespace kw::properties
