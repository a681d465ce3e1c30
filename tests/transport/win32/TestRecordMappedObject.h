#pragma once

#include <cstdint>
#include <string_view>

#include "transport/win32/ExchangeRecordBase.h"

namespace kw::transport::test {

// An exchange record of the test's own: a fixed name and size, opened without clearing.
class TTestRecordMappedObject final : public TkwCustomMappedObject {
 public:
  TTestRecordMappedObject(std::u16string_view AName, uint32_t ASize) : TkwCustomMappedObject(AName, ASize) {}
};

}  // namespace kw::transport::test
