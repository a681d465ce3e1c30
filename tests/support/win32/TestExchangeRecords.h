#pragma once

#include <string>
#include <string_view>

#include "support/win32/UniqueNames.h"
#include "transport/win32/ProcessExchangeRecords.h"

namespace kw::test {

// The process's exchange records over sections of the test's own, so that test programs
// that run side by side under one Wine server share none. A reference main process run
// for the test is given CaptionButtonName.
class TTestExchangeRecords final : public transport::TExchangeRecords {
 public:
  TTestExchangeRecords(std::u16string_view ACaptionButtonName, std::u16string_view AAutofillName)
      : TExchangeRecords(ACaptionButtonName, AAutofillName),
        CaptionButtonName(ACaptionButtonName),
        AutofillName(AAutofillName) {}
  TTestExchangeRecords()
      : TTestExchangeRecords(UniqueObjectName(u"kwCaptionButtonInfo"), UniqueObjectName(u"kwAutofillInfo")) {}

  const std::u16string CaptionButtonName;
  const std::u16string AutofillName;
};

}  // namespace kw::test
