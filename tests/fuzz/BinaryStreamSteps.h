#pragma once

#include <cstdint>

// The binary-stream target reads its input as a sequence of steps: one byte that names the
// step (modulo StepCount), then the bytes that step reads. The seed generator writes
// steps with the same numbers.
namespace kw::fuzz {

enum class TStep : uint8_t {
  Byte,
  Boolean,
  Word,
  SmallInt,
  DWORD,
  Integer,
  Int64,
  Double,
  DateTime,
  String,
  WideString,
  WideStringInUTF8,
  SkipWideStringInUTF8,
  Strings,
  WideStrings,
  StreamIntoMemory,
  StreamIntoPlain,
  // A WideString's code units, any of them, through UTF-8 and back.
  TextRoundTrip,
  // A position byte and a count byte for a write into a small mapped block.
  MappedWrite,
};

constexpr uint8_t StepCount = static_cast<uint8_t>(TStep::MappedWrite) + 1;

}  // namespace kw::fuzz
