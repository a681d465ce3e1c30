// A received payload as the transport hands it over: the message's class name (UTF-8),
// then its property block. A catalog class is rebuilt from the name and reads the block;
// whatever reads must survive every accessor of the class's members, and write a block that
// reads back to the same block.

#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "transport/CatalogClasses.h"
#include "transport/TransportSystem.h"
#include "util/BinaryStream.h"
#include "util/Exceptions.h"

namespace kw::fuzz {
namespace {

using namespace transport;

std::vector<uint8_t> SavedWhole(TtsCustomMessage& AMessage) {
  TMemoryStream stream;
  AMessage.Properties().SaveToStream(&stream, false);
  return Content(stream);
}

void ReadMembers(const TCatalogMembers& AMembers, const TCatalogRow& ARow);

void ReadGroup(TtsProperty& AGroup) {
  if (auto* images = dynamic_cast<TItemImagesGroup*>(&AGroup)) {
    for (int32_t i = 0; i < images->Count(); ++i) {
      TkwpItemImageProperty* image = images->GetItemImagePropertyByIndex(i);
      Require(!image || images->GetItemImageProperty(image->Name()) == image, "an entry is found by its name");
      if (image) ReadMembers(*image, image->Row());
    }
  }
  if (auto* group = dynamic_cast<TCatalogGroup*>(&AGroup)) ReadMembers(*group, group->Row());
}

// Every member the row gives the class, its parents' first, through the accessor of its kind.
void ReadMembers(const TCatalogMembers& AMembers, const TCatalogRow& ARow) {
  const size_t parent = CatalogIndexOf(ARow.Parent);
  if (parent != CatalogNotFound) ReadMembers(AMembers, CatalogTable[parent]);
  for (size_t i = 0; i < ARow.PropertyCount(); ++i) {
    const TCatalogProperty& property = ARow.Properties[i];
    switch (property.Kind) {
      case TCatalogKind::String:
        (void)AMembers.GetString(property.Name);
        break;
      case TCatalogKind::DWORD:
        (void)AMembers.GetDWORD(property.Name);
        (void)AMembers.GetInteger(property.Name);
        break;
      case TCatalogKind::Boolean:
        (void)AMembers.GetBoolean(property.Name);
        break;
      case TCatalogKind::Rect:
        (void)AMembers.GetRect(property.Name);
        break;
      case TCatalogKind::Stream:
        (void)AMembers.Stream(property.Name).GetSize();
        break;
      case TCatalogKind::Group:
        ReadGroup(AMembers.Group<TtsProperties>(property.Name));
        break;
    }
  }
}

}  // namespace
}  // namespace kw::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kw::transport::RegisterCatalogClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace kw::fuzz;
  using namespace kw::transport;
  TInput input(AData, ASize);
  std::unique_ptr<TtsCustomMessage> message;
  try {
    const std::u16string className = kw::ThStream(input.Stream()).ReadWideStringInUTF8();
    const auto* messageClass = MessageClasses()->GetClassByName(className);
    if (!messageClass) return 0;
    message = messageClass->Create();
    message->LoadFromStream(&input.Stream());
  } catch (const kw::Exception&) {
    // Truncated, a hostile count, an unknown class or a member of another class.
    return 0;
  }
  auto* catalogMessage = dynamic_cast<TCatalogMessage*>(message.get());
  Require(catalogMessage != nullptr, "only catalog classes are registered");
  Require(!message->Properties().Modified(), "a message read is unmodified");
  ReadMembers(*catalogMessage, catalogMessage->Row());

  const std::vector<uint8_t> whole = SavedWhole(*message);
  std::unique_ptr<TtsCustomMessage> again = MessageClasses()->GetClassByName(message->GetClassName())->Create();
  kw::TMemoryStream block;
  block.WriteBuffer(whole.data(), static_cast<int64_t>(whole.size()));
  block.SetPosition(0);
  again->LoadFromStream(&block);
  Require(SavedWhole(*again) == whole, "a message read, written and read again writes the same bytes");
  return 0;
}
