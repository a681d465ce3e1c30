// A stored record read through the stream storage into an event-shaped tree. A record that
// reads saves as bytes that read into a new tree equal to the first, showing the same text;
// bytes saved from such a tree read and save again unchanged.

#include <memory>
#include <vector>

#include "properties/EventShape.h"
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

// A new event-shaped tree with the saved bytes read into it.
std::unique_ptr<properties::TkwProperties> Loaded(const std::vector<uint8_t>& ABytes) {
  auto event = properties::test::MakeEvent();
  TInput input(ABytes.data(), ABytes.size());
  properties::TkwStreamStorage storage(input.Stream());
  event->LoadFromStorage(&storage);
  return event;
}

}  // namespace
}  // namespace kw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace kw::fuzz;
  TInput input(AData, ASize);
  const auto event = kw::properties::test::MakeEvent();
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
  const auto again = Loaded(saved);
  Require(again->Compare(event.get()) && event->Compare(again.get()), "a saved tree reads back equal");
  Require(again->AsString() == text, "and shows the same text");
  // Loading leaves a child whose value equals the stored one as it is, so a negative zero
  // stored over a new child's zero reads as zero: the bytes are compared from the first
  // tree read from saved bytes on.
  const std::vector<uint8_t> resaved = Saved(*again);
  Require(Saved(*Loaded(resaved)) == resaved, "saved bytes read into a new tree save the same bytes");
  return 0;
}
