#pragma once

#include <cstdint>
#include <string>

#include "transport/win32/ExchangeRecordBase.h"

namespace kw::transport::test {

// An exchange record of the test's own: a fixed name and size, opened without clearing.
class TTestRecordMappedObject final : public TkwCustomMappedObject {
 public:
  TTestRecordMappedObject(std::u16string AName, uint32_t ASize) : FName(std::move(AName)), FSize(ASize) {
    Open(false);
  }

 protected:
  void GetMappingInfo(ThMappedObjectInfo& AInfo) override {
    TkwCustomMappedObject::GetMappingInfo(AInfo);
    AInfo.MappingName = FName;
    AInfo.MappingSize = FSize;
  }

 private:
  std::u16string FName;
  uint32_t FSize;
};

}  // namespace kw::transport::test
