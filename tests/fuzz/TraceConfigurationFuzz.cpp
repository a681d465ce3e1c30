// The main process's answer to the trace-configuration request: the result block read into
// the request, as the sender takes over the receiver's result. What reads configures exactly
// the items it names, never puts the log at the root of a drive, and writes a block that
// reads back to the same block.

#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "trace/MainProcessConfiguration.h"
#include "transport/TraceConfigurationMessage.h"
#include "util/Exceptions.h"
#include "util/FileLocations.h"
#include "util/TextConversion.h"

namespace kw::fuzz {
namespace {

using namespace transport;

std::vector<uint8_t> SavedWhole(TkwmTraceConfiguration& AMessage) {
  TMemoryStream stream;
  AMessage.Properties().SaveToStream(&stream, false);
  return Content(stream);
}

// The flag the last item of that name (ignoring case) gives; enabled when none names it.
bool Expected(const std::vector<trace::TtsConfigurationAnswer::TItem>& AItems, std::u16string_view AName) {
  bool enabled = true;
  for (const auto& item : AItems) {
    if (SameText(item.Name, AName)) enabled = item.Enabled;
  }
  return enabled;
}

void CheckItems(trace::TtsCustomConfiguration& AConfiguration, trace::TtscItemType AType,
                const std::vector<trace::TtsConfigurationAnswer::TItem>& AItems) {
  for (const auto& item : AItems) {
    Require(AConfiguration.GetItem(AType, item.Name).Enabled() == Expected(AItems, item.Name),
            "each item has the flag the last answer of its name gave");
  }
}

}  // namespace
}  // namespace kw::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kw::transport::RegisterTraceConfigurationClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace kw::fuzz;
  using namespace kw::transport;
  TInput input(AData, ASize);
  TkwmTraceConfiguration answer;
  try {
    answer.LoadFromStream(&input.Stream());
  } catch (const kw::Exception&) {
    // An answer that does not read leaves the defaults; the request's tests check that.
    return 0;
  }
  const kw::trace::TtsConfigurationAnswer read = ReadConfigurationAnswer(answer);
  Require(static_cast<int32_t>(read.TraceSources.size()) <= answer.TraceSources().Count(),
          "an item for every member that is one, no more");
  const auto configuration =
      kw::trace::TtsCustomConfiguration::Create<kw::trace::TtsTraceConfiguration>(read);
  CheckItems(*configuration, kw::trace::itTraceSource, read.TraceSources);
  CheckItems(*configuration, kw::trace::itListener, read.Listeners);
  const std::u16string& logs = configuration->LogsPath();
  const bool delimitersAlone = read.LogsPath.find_first_not_of(u"\\/") == std::u16string::npos;
  Require(logs.empty() == delimitersAlone, "a folder only when the answer names one");
  Require(logs != std::u16string(1, kw::PathDelimiter), "never the root of a drive");
  Require(logs.empty() || logs.back() == kw::PathDelimiter, "a folder ends with a delimiter");

  const std::vector<uint8_t> whole = SavedWhole(answer);
  TkwmTraceConfiguration again;
  kw::TMemoryStream block;
  block.WriteBuffer(whole.data(), static_cast<int64_t>(whole.size()));
  block.SetPosition(0);
  again.LoadFromStream(&block);
  Require(SavedWhole(again) == whole, "an answer read, written and read again writes the same bytes");
  return 0;
}
