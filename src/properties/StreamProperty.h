#pragma once

#include <string>
#include <string_view>

#include "properties/Properties.h"
#include "properties/PropertyMemoryStream.h"

namespace kw::properties {

// A property holding bytes in a stream of its own. Every change of the stream's content
// marks the property modified; it is shown as upper-case hexadecimal, two digits a byte.
class TkwStreamProperty : public TkwCustomProperty {
 public:
  static constexpr std::u16string_view ClassName = u"TkwStreamProperty";

  explicit TkwStreamProperty(std::u16string_view AName);

  std::u16string_view GetClassName() const override { return ClassName; }

  TkwMemoryStream& Value() { return FValue; }
  const TkwMemoryStream& Value() const { return FValue; }

  // Replaces the content with the bytes the hexadecimal digits of AHexStr give, in either
  // letter case, and positions the stream at 0. Returns false for a text of odd length,
  // which changes nothing, and for one with a pair that is no hexadecimal number: then
  // the bytes of the pairs before it are kept and the rest of the stream is zeros.
  bool LoadFromHex(std::string_view AHexStr);

  // Same size and same bytes.
  bool IsEqual(const TkwCustomProperty& AProperty) const override;

 protected:
  // Empties the stream first.
  void DoLoadFromStorage(TkwCustomStorage& AStorage) override;
  void DoSaveToStorage(TkwCustomStorage& AStorage) override;
  std::u16string GetAsString() const override;

 private:
  void ehValueChange(TkwMemoryStream& ASender);

  TkwMemoryStream FValue;
};

}  // namespace kw::properties
