#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "transport/ExchangeRecords.h"
#include "transport/win32/ExchangeRecordBase.h"
#include "util/TextFormat.h"

// The sections of the exchange records. Each record lies at the start of its section's
// view and covers no more than the view holds: a section that another process created
// smaller than the record's layout is read and written only as far as it goes.
namespace kw::transport {

class TCaptionButtonInfoMappedObject final : public TkwCustomMappedObject {
 public:
  static constexpr std::u16string_view SectionName =
      u"kwCaptionButtonInfo:{CDA9304A-A67B-4717-AE79-CBAC0A61B1D6}";

  // The product's section unless a test names another.
  explicit TCaptionButtonInfoMappedObject(std::u16string_view AName = SectionName)
      : TkwCustomMappedObject(AName, TCaptionButtonInfo::Size) {}

  TCaptionButtonInfo Info() const { return TCaptionButtonInfo(TRecordView({Bytes(), MemorySize()})); }
};

class TkwAutofillInfoMappedObject final : public TkwCustomMappedObject {
 public:
  static constexpr std::u16string_view SectionName = u"kwAutofillInfo:{5FAE067F-D8D6-435D-AEC1-46546AAE3F59}";

  explicit TkwAutofillInfoMappedObject(std::u16string_view AName = SectionName)
      : TkwCustomMappedObject(AName, TkwAutofillInfo::Size) {}

  TkwAutofillInfo Info() const { return TkwAutofillInfo(TRecordView({Bytes(), MemorySize()})); }
};

// One per Internet Explorer process, named after its process identifier.
class TInternetExplorerToolbarMappedObject final : public TkwCustomMappedObject {
 public:
  static constexpr std::u16string_view SectionNamePrefix =
      u"InternetExplorerToolbarInfo:{A190BB1B-E179-4EBB-B488-AC9D688F6E15}";

  // The prefix followed by the process identifier in decimal.
  static std::u16string SectionName(uint32_t AProcessID) {
    return std::u16string(SectionNamePrefix) + IntToStr(AProcessID);
  }

  explicit TInternetExplorerToolbarMappedObject(uint32_t AProcessID)
      : TkwCustomMappedObject(SectionName(AProcessID), TInternetExplorerToolbarInfo::Size),
        FProcessID(AProcessID) {}

  uint32_t ProcessID() const { return FProcessID; }
  TInternetExplorerToolbarInfo Info() const {
    return TInternetExplorerToolbarInfo(TRecordView({Bytes(), MemorySize()}));
  }

 private:
  uint32_t FProcessID;
};

}  // namespace kw::transport
