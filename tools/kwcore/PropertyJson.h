#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "transport/TransportProperties.h"

// Property groups as the reference main process logs them and its scenarios write them:
// an array of entries in the group's order, each {"class", "name", "value"}.
//   TtsStringProperty  "value": "text"            TtsDWORDProperty    "value": 42
//   TtsBooleanProperty "value": true              TtsDateTimeProperty "value": 45000.5
//   TtsRectProperty    "value": [left, top, right, bottom]
//   TtsStreamProperty  logged as "value": {"length": n, "fingerprint": "..."}; written as
//                      {"hex": "0a1b"} or {"length": n, "fill": byte}
//   a group            "value": [entries]
// A secret is logged as "secret": {"length": n, "fingerprint": "..."} instead of its value,
// the length in UTF-16 units; stream contents are never logged in clear.
namespace kw::kwcore {

// 16 lower-case hexadecimal digits of the RIPEMD-320 digest of the bytes: enough to tell
// values apart, too little to hold one.
std::string Fingerprint(const void* ABytes, size_t ASize);
// Of a text, over its UTF-8 bytes.
std::string Fingerprint(std::u16string_view AText);

using TIsSecret = std::function<bool(std::u16string_view APropertyName)>;

nlohmann::json PropertiesToJson(const transport::TtsProperties& AGroup, const TIsSecret& AIsSecret);

// Sets the entries' values in AGroup, adding the members it lacks; raises an error for an
// entry whose class differs from the member's, or names no property class. An entry with
// "modified": true travels even when its value is the member's default.
void ApplyJsonProperties(transport::TtsProperties& AGroup, const nlohmann::json& AEntries);

// UTF-8 of a UTF-16 text and back, as JSON holds text.
std::string ToUtf8(std::u16string_view AText);
std::u16string FromUtf8(std::string_view AText);

}  // namespace kw::kwcore
