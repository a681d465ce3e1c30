#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/TestStreams.h"
#include "transport/TransportProperties.h"
#include "util/Exceptions.h"

namespace kw::transport::test {

// A group class of another module, registered as such modules do.
class TTestGroup final : public TtsProperties {
 public:
  static constexpr std::u16string_view ClassName = u"TTestGroup";
  explicit TTestGroup(std::u16string_view AName) : TtsProperties(AName) {
    Title = AddNew<transport::TtsStringProperty>(u"Title");
  }
  std::u16string_view GetClassName() const override { return ClassName; }
  TtsStringProperty* Title;
};

// Writing property trees to bytes and reading bytes into them.
class TPropertiesTest : public testing::Test {
 protected:
  using Bytes = std::vector<uint8_t>;

  static void SetUpTestSuite() { transport::RegisterPropertyClass<TTestGroup>(); }

  static Bytes Saved(TtsProperty& AProp, bool ASaveOnlyModified) {
    TMemoryStream stream;
    AProp.SaveToStream(&stream, ASaveOnlyModified);
    return kw::test::Bytes(stream);
  }

  static void Load(TtsProperty& AProp, const Bytes& ABytes) {
    TMemoryStream stream;
    kw::test::Fill(stream, ABytes);
    AProp.LoadFromStream(&stream);
  }

  // The message of the error the read raises.
  static std::u16string LoadError(TtsProperty& AProp, const Bytes& ABytes) {
    try {
      Load(AProp, ABytes);
    } catch (const Exception& e) {
      return e.Message();
    }
    return u"(no error)";
  }
};

}  // namespace kw::transport::test
