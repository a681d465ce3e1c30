#include "PropertyJson.h"

#include <cstdio>
#include <memory>

#include "security/cipher/RipeMD320.h"
#include "util/Exceptions.h"
#include "util/SecureZero.h"
#include "util/TextConversion.h"

namespace kw::kwcore {

using nlohmann::json;
using namespace kw::transport;

namespace {

json LengthAndFingerprint(size_t ALength, std::string AFingerprint) {
  return {{"length", ALength}, {"fingerprint", std::move(AFingerprint)}};
}

json ValueToJson(const TtsProperty& AProperty, const TIsSecret& AIsSecret, bool& ASecret) {
  ASecret = false;
  if (auto* text = dynamic_cast<const TtsStringProperty*>(&AProperty)) {
    if (AIsSecret && AIsSecret(AProperty.Name())) {
      ASecret = true;
      return LengthAndFingerprint(text->Value().size(), Fingerprint(text->Value()));
    }
    return ToUtf8(text->Value());
  }
  if (auto* number = dynamic_cast<const TtsDWORDProperty*>(&AProperty)) return number->Value();
  if (auto* flag = dynamic_cast<const TtsBooleanProperty*>(&AProperty)) return flag->Value();
  if (auto* time = dynamic_cast<const TtsDateTimeProperty*>(&AProperty)) return time->Value();
  if (auto* rect = dynamic_cast<const TtsRectProperty*>(&AProperty)) {
    const TRect& r = rect->Value();
    return json::array({r.Left, r.Top, r.Right, r.Bottom});
  }
  if (auto* stream = dynamic_cast<const TtsStreamProperty*>(&AProperty)) {
    auto& value = const_cast<TtsMemoryStream&>(stream->Value());
    const auto size = static_cast<size_t>(value.GetSize());
    std::string bytes(size, '\0');
    const int64_t position = value.Position();
    value.SetPosition(0);
    value.ReadBuffer(bytes.data(), static_cast<int64_t>(size));
    value.SetPosition(position);
    const auto clear = ClearOnExit(bytes);
    return LengthAndFingerprint(size, Fingerprint(bytes.data(), size));
  }
  if (auto* group = dynamic_cast<const TtsProperties*>(&AProperty))
    return PropertiesToJson(*group, AIsSecret);
  return nullptr;
}

void SetStream(TtsStreamProperty& AProperty, const json& AValue) {
  TtsMemoryStream& stream = AProperty.Value();
  stream.Clear();
  std::string bytes;
  if (AValue.contains("hex")) {
    const std::string hex = AValue.at("hex").get<std::string>();
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  } else {
    bytes.assign(AValue.at("length").get<size_t>(), static_cast<char>(AValue.value("fill", 0)));
  }
  // Writing marks the property modified even when the bytes are what they were.
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream.SetPosition(0);
}

void SetValue(TtsProperty& AProperty, const json& AValue) {
  if (auto* text = dynamic_cast<TtsStringProperty*>(&AProperty)) {
    text->SetValue(FromUtf8(AValue.get<std::string>()));
  } else if (auto* number = dynamic_cast<TtsDWORDProperty*>(&AProperty)) {
    number->SetValue(AValue.get<uint32_t>());
  } else if (auto* flag = dynamic_cast<TtsBooleanProperty*>(&AProperty)) {
    flag->SetValue(AValue.get<bool>());
  } else if (auto* time = dynamic_cast<TtsDateTimeProperty*>(&AProperty)) {
    time->SetValue(AValue.get<double>());
  } else if (auto* rect = dynamic_cast<TtsRectProperty*>(&AProperty)) {
    rect->SetValue({AValue.at(0).get<int32_t>(), AValue.at(1).get<int32_t>(), AValue.at(2).get<int32_t>(),
                    AValue.at(3).get<int32_t>()});
  } else if (auto* stream = dynamic_cast<TtsStreamProperty*>(&AProperty)) {
    SetStream(*stream, AValue);
  } else if (auto* group = dynamic_cast<TtsProperties*>(&AProperty)) {
    ApplyJsonProperties(*group, AValue);
    // A group is sent when any member is; one given with no members is sent empty.
    group->SetModified(true);
  }
}

std::unique_ptr<TtsProperty> CreateProperty(std::u16string_view AClassName, std::u16string_view AName) {
  // Plain groups are no registered class: they are what nesting is made of.
  if (SameText(AClassName, TtsProperties::ClassName)) return std::make_unique<TtsProperties>(AName);
  const TtsPropertyClasses* classes = PropertyClasses();
  const TtsPropertyClass* propertyClass = classes ? classes->GetClassByName(AClassName) : nullptr;
  if (!propertyClass) throw Exception(u"No property class \"" + std::u16string(AClassName) + u"\"");
  return propertyClass->Create(AName);
}

}  // namespace

std::string Fingerprint(const void* ABytes, size_t ASize) {
  security::cipher::TRipeMD320 hash;
  hash.Update(ABytes, ASize);
  uint8_t digest[security::cipher::TRipeMD320::DigestSize];
  hash.Final(digest);
  std::string text;
  char digits[3];
  for (size_t i = 0; i < 8; ++i) {
    std::snprintf(digits, sizeof(digits), "%02x", digest[i]);
    text += digits;
  }
  return text;
}

std::string Fingerprint(std::u16string_view AText) {
  std::string bytes = Utf16ToUtf8(AText);
  const auto clear = ClearOnExit(bytes);
  return Fingerprint(bytes.data(), bytes.size());
}

json PropertiesToJson(const TtsProperties& AGroup, const TIsSecret& AIsSecret) {
  json entries = json::array();
  for (int32_t i = 0; i < AGroup.Count(); ++i) {
    const TtsProperty& property = *AGroup.GetPropertyByIndex(i);
    bool secret = false;
    json value = ValueToJson(property, AIsSecret, secret);
    entries.push_back({{"class", ToUtf8(property.GetClassName())},
                       {"name", ToUtf8(property.Name())},
                       {secret ? "secret" : "value", std::move(value)}});
  }
  return entries;
}

void ApplyJsonProperties(TtsProperties& AGroup, const json& AEntries) {
  for (const json& entry : AEntries) {
    const std::u16string className = FromUtf8(entry.at("class").get<std::string>());
    const std::u16string name = FromUtf8(entry.at("name").get<std::string>());
    TtsProperty* member = AGroup.GetProperty(name);
    if (!member) {
      std::unique_ptr<TtsProperty> created = CreateProperty(className, name);
      member = created.get();
      AGroup.Add(created);
    } else if (!SameText(member->GetClassName(), className)) {
      throw Exception(u"Property \"" + name + u"\" is a " + std::u16string(member->GetClassName()));
    }
    SetValue(*member, entry.at("value"));
    if (entry.value("modified", false)) member->SetModified(true);
  }
}

std::string ToUtf8(std::u16string_view AText) { return Utf16ToUtf8(AText); }

std::u16string FromUtf8(std::string_view AText) {
  auto text = Utf8ToUtf16(AText);
  if (!text) throw Exception(u"Text that is not UTF-8");
  return *text;
}

}  // namespace kw::kwcore
