#pragma once

#include <string>

namespace kw::trace {

class TTraceObject;

// The text of one trace object as the log shows it.
std::u16string FormatTraceObject(const TTraceObject& ATraceObject);

}  // namespace kw::trace
