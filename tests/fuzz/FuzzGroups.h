#pragma once

#include <string_view>

#include "transport/TransportProperties.h"

// Group classes of the kind other modules register (configuration items, catalog groups),
// so that blocks nest: the registry holds only leaves of its own.
namespace kw::fuzz {

// A group with no members of its own; any block may fill it.
class TFuzzGroup final : public transport::TtsProperties {
 public:
  static constexpr std::u16string_view ClassName = u"TFuzzGroup";
  using TtsProperties::TtsProperties;
  std::u16string_view GetClassName() const override { return ClassName; }
};

// A group whose members its constructor makes, as a message's are: a block that names one
// of them with another class is refused.
class TFuzzItem final : public transport::TtsProperties {
 public:
  static constexpr std::u16string_view ClassName = u"TFuzzItem";
  explicit TFuzzItem(std::u16string_view AName) : TtsProperties(AName) {
    AddNew<transport::TtsStringProperty>(u"Title");
    AddNew<transport::TtsDWORDProperty>(u"Count");
    AddNew<transport::TtsStreamProperty>(u"Data");
    AddNew<TFuzzGroup>(u"Inner");
  }
  std::u16string_view GetClassName() const override { return ClassName; }
};

inline void RegisterFuzzGroups() {
  transport::RegisterPropertyClass<TFuzzGroup>();
  transport::RegisterPropertyClass<TFuzzItem>();
}

}  // namespace kw::fuzz
