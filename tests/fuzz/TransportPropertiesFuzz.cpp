// A property block read into a message-like group. A block that reads leaves the whole tree
// unmodified; written out whole and read into a new group, it writes the same bytes again.

#include <vector>

#include "fuzz/FuzzGroups.h"
#include "fuzz/FuzzSupport.h"
#include "transport/TransportProperties.h"
#include "util/Exceptions.h"

namespace kw::fuzz {
namespace {

std::vector<uint8_t> Saved(transport::TtsProperty& AProperty, bool ASaveOnlyModified) {
  TMemoryStream stream;
  AProperty.SaveToStream(&stream, ASaveOnlyModified);
  return Content(stream);
}

void Load(transport::TtsProperty& AProperty, const std::vector<uint8_t>& ABytes) {
  TMemoryStream stream;
  stream.WriteBuffer(ABytes.data(), static_cast<int64_t>(ABytes.size()));
  stream.SetPosition(0);
  AProperty.LoadFromStream(&stream);
}

}  // namespace
}  // namespace kw::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kw::fuzz::RegisterFuzzGroups();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace kw::fuzz;
  TInput input(AData, ASize);
  TFuzzItem received(u"");
  try {
    received.LoadFromStream(&input.Stream());
  } catch (const kw::Exception&) {
    // Truncated, a hostile count, an unknown class or a member of another class.
    return 0;
  }
  Require(!received.Modified(), "a group read is unmodified at every depth");
  Require(Saved(received, true) == std::vector<uint8_t>(4, 0), "so a modified-only write is the empty block");

  const std::vector<uint8_t> whole = Saved(received, false);
  TFuzzItem again(u"");
  Load(again, whole);
  Require(Saved(again, false) == whole, "a block read, written and read again writes the same bytes");
  return 0;
}
