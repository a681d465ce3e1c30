#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kw::trace {

class TTraceObject;

// Makes the text of trace objects as the log shows it, in buffers it keeps from one line to
// the next, so that a line allocates only while they grow. One thread at a time.
class TTraceLineFormatter {
 public:
  // Room for a line longer than this is not kept for the next one.
  static constexpr size_t KeptLineCapacity = 16384;

  // The line of ATraceObject; valid until the next call.
  std::u16string_view Format(const TTraceObject& ATraceObject);

 private:
  std::u16string FLine;
  // The texts of the arguments that are not texts themselves, and a view of each argument's.
  std::vector<std::u16string> FArgTexts;
  std::vector<std::u16string_view> FArgs;
};

}  // namespace kw::trace
