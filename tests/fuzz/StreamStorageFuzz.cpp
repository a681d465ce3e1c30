// A stored record read through the stream storage into an event-shaped tree. A record that
// reads saves as bytes that read into a new tree equal to the first, which saves the same
// bytes again and shows as the same text.

#include <memory>
#include <vector>

#include "fuzz/EventShape.h"
#include "fuzz/FuzzSupport.h"
#include "properties/Properties.h"
#include "properties/StreamStorage.h"
#include "util/Exceptions.h"

namespace kw::fuzz {
namespace {

std::vector<uint8_t> Saved(properties::TkwProperties& AList) {
  TMemoryStream stream;
  properties::TkwStreamStorage storage(stream);
  AList.SaveToStorage(&storage);
  return Content(stream);
}

}  // namespace
}  // namespace kw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace kw::fuzz;
  TInput input(AData, ASize);
  const auto event = MakeEvent();
  try {
    kw::properties::TkwStreamStorage storage(input.Stream());
    event->LoadFromStorage(&storage);
  } catch (const kw::Exception&) {
    // Truncated inside a value, an unknown class, a child of another class, too deep.
    return 0;
  }
  const std::u16string text = event->AsString();

  const std::vector<uint8_t> saved = Saved(*event);
  Require(!event->Modified(), "a saved tree is unmodified at every depth");
  const auto again = MakeEvent();
  {
    TInput copy(saved.data(), saved.size());
    kw::properties::TkwStreamStorage storage(copy.Stream());
    again->LoadFromStorage(&storage);
  }
  Require(again->Compare(event.get()) && event->Compare(again.get()), "a saved tree reads back equal");
  Require(Saved(*again) == saved, "and saves the same bytes");
  Require(again->AsString() == text, "and shows the same text");
  return 0;
}
