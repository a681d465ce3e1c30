// Writes the fuzz targets' seeds into <folder>/<target>/, replacing what was there: valid
// examples of every format, made with the project's own writers, beside the byte-exact
// fixtures of the unit tests and a few inputs that each decoder must refuse.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/BinaryStreamSteps.h"
#include "fuzz/Seeds.h"
#include "properties/EventShape.h"
#include "fuzz/FuzzGroups.h"
#include "properties/StorageBytes.h"
#include "properties/StreamProperty.h"
#include "properties/StreamStorage.h"
#include "security/CpxProvider.h"
#include "transport/BlockBytes.h"
#include "util/BinaryStream.h"
#include "util/DateTime.h"

namespace kw::fuzz {
namespace {

template <class TWrite>
TBytes Made(TWrite&& AWrite) {
  TMemoryStream stream;
  ThStream writer(stream);
  AWrite(writer);
  const auto* memory = stream.Memory();
  return TBytes(memory, memory + stream.GetSize());
}

TBytes Cat(std::initializer_list<TBytes> AParts) { return transport::test::Cat(AParts); }

void Step(ThStream& AStream, TStep AStep) { AStream.WriteByte(static_cast<uint8_t>(AStep)); }

void BinaryStreamSeeds(TSeeds AOut) {
  const auto utf8 = [](std::u16string_view AText) {
    return Made([&](ThStream& s) {
      Step(s, TStep::WideStringInUTF8);
      s.WriteWideStringInUTF8(AText);
    });
  };
  const auto rawUtf8 = [](const TBytes& ABytes) {
    return Made([&](ThStream& s) {
      Step(s, TStep::WideStringInUTF8);
      s.WriteString(std::string(ABytes.begin(), ABytes.end()));
    });
  };
  AOut.Add("fixed", Made([](ThStream& s) {
             Step(s, TStep::Byte), s.WriteByte(0xFE);
             Step(s, TStep::Boolean), s.WriteBoolean(true);
             Step(s, TStep::Boolean), s.WriteByte(2);
             Step(s, TStep::Word), s.WriteWord(0x1234);
             Step(s, TStep::SmallInt), s.WriteSmallInt(-2);
             Step(s, TStep::DWORD), s.WriteDWORD(0x89ABCDEF);
             Step(s, TStep::Integer), s.WriteInteger(-1);
             Step(s, TStep::Int64), s.WriteInt64(0x0102030405060708);
             Step(s, TStep::Double), s.WriteDouble(1.0);
             Step(s, TStep::DateTime), s.WriteDateTime(2.5);
           }));
  AOut.Add("string-abc", Made([](ThStream& s) { Step(s, TStep::String), s.WriteString("abc"); }));
  AOut.Add("string-negative", Made([](ThStream& s) { Step(s, TStep::String), s.WriteInteger(-1); }));
  AOut.Add("wide-string-abc",
           Made([](ThStream& s) { Step(s, TStep::WideString), s.WriteWideString(u"abc"); }));
  AOut.Add("utf8-abc", utf8(u"abc"));
  AOut.Add("utf8-empty", utf8(u""));
  AOut.Add("utf8-four-byte", utf8(u"\U0001F600"));
  AOut.Add("utf8-lone-surrogate", utf8(u"\xD800"));
  AOut.Add("utf8-pair-as-two-forms", rawUtf8({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}));
  AOut.Add("utf8-invalid", rawUtf8({0xC3, 0x28}));
  AOut.Add("utf8-negative", Made([](ThStream& s) { Step(s, TStep::WideStringInUTF8), s.WriteInteger(-1); }));
  AOut.Add("utf8-long", utf8(std::u16string(150, u'a') + std::u16string(150, u'\u00E9') + u"\u20AC"));
  AOut.Add("utf8-hostile-count", Made([](ThStream& s) {
             Step(s, TStep::WideStringInUTF8), s.WriteInteger(0x7FFFFFFF), s.WriteByte('a');
           }));
  AOut.Add("skip", Made([](ThStream& s) {
             Step(s, TStep::SkipWideStringInUTF8), s.WriteWideStringInUTF8(u"abc");
             Step(s, TStep::Byte), s.WriteByte(1);
           }));
  const TStringList lines = {u"ab", u""};
  const TStringList ansi = {u"\u20AC\u4E00"};
  AOut.Add("strings", Made([&](ThStream& s) { Step(s, TStep::Strings), s.WriteStrings(&lines); }));
  AOut.Add("strings-ansi", Made([&](ThStream& s) { Step(s, TStep::Strings), s.WriteStrings(&ansi); }));
  AOut.Add("wide-strings",
           Made([&](ThStream& s) { Step(s, TStep::WideStrings), s.WriteWideStrings(&lines); }));
  TMemoryStream content;
  content.WriteBuffer("\x0A\x14\x1E\x28\x32", 5);
  AOut.Add("stream-memory",
           Made([&](ThStream& s) { Step(s, TStep::StreamIntoMemory), s.WriteStream(&content); }));
  AOut.Add("stream-plain",
           Made([&](ThStream& s) { Step(s, TStep::StreamIntoPlain), s.WriteStream(&content); }));
  AOut.Add("stream-empty", Made([](ThStream& s) { Step(s, TStep::StreamIntoMemory), s.WriteInteger(0); }));
  const std::u16string arbitrary = {0xD800, u'a', 0xDFFF, 0xDBFF, 0xDC00, 0, 0xFFFF};
  AOut.Add("text-arbitrary",
           Made([&](ThStream& s) { Step(s, TStep::TextRoundTrip), s.WriteWideString(arbitrary); }));
  AOut.Add("text-long", Made([&](ThStream& s) {
             Step(s, TStep::TextRoundTrip),
                 s.WriteWideString(std::u16string(200, u'x') + arbitrary + u"\u00E9");
           }));
  AOut.Add("mapped-write", Made([](ThStream& s) {
             for (const auto& [position, count] :
                  {std::pair{0, 10}, {0, 16}, {0, 17}, {-1, 1}, {15, 1}, {16, 0}}) {
               Step(s, TStep::MappedWrite), s.WriteByte(static_cast<uint8_t>(position));
               s.WriteByte(static_cast<uint8_t>(count));
             }
           }));
  AOut.Add("every-step", Made([&](ThStream& s) {
             Step(s, TStep::Byte), s.WriteByte(0xFE);
             Step(s, TStep::Boolean), s.WriteBoolean(true);
             Step(s, TStep::Word), s.WriteWord(0x1234);
             Step(s, TStep::SmallInt), s.WriteSmallInt(-2);
             Step(s, TStep::DWORD), s.WriteDWORD(0x89ABCDEF);
             Step(s, TStep::Integer), s.WriteInteger(-1);
             Step(s, TStep::Int64), s.WriteInt64(-3);
             Step(s, TStep::Double), s.WriteDouble(-0.5);
             Step(s, TStep::DateTime), s.WriteDateTime(45000.25);
             Step(s, TStep::String), s.WriteString("abc");
             Step(s, TStep::WideString), s.WriteWideString(u"abc");
             Step(s, TStep::WideStringInUTF8), s.WriteWideStringInUTF8(u"caf\u00E9");
             Step(s, TStep::SkipWideStringInUTF8), s.WriteWideStringInUTF8(u"abc");
             Step(s, TStep::Strings), s.WriteStrings(&lines);
             Step(s, TStep::WideStrings), s.WriteWideStrings(&lines);
             Step(s, TStep::StreamIntoMemory), s.WriteStream(&content);
             Step(s, TStep::StreamIntoPlain), s.WriteStream(&content);
             Step(s, TStep::TextRoundTrip), s.WriteWideString(arbitrary);
             Step(s, TStep::MappedWrite), s.WriteByte(4), s.WriteByte(8);
           }));
}

TBytes Saved(transport::TtsProperty& AProperty) {
  TMemoryStream stream;
  AProperty.SaveToStream(&stream, false);
  const auto* memory = stream.Memory();
  return TBytes(memory, memory + stream.GetSize());
}

void TransportPropertiesSeeds(TSeeds AOut) {
  using namespace transport;
  using transport::test::Entry;
  using transport::test::Le32;
  using transport::test::Str;
  // The one string property "Url" with the value "abc": 39 bytes.
  AOut.Add("url-abc", Cat({Le32(1), Entry("TtsStringProperty", "Url", Str("abc"))}));
  AOut.Add("empty", Le32(0));
  AOut.Add("merge", Cat({Le32(3), Entry("ttsstringPROPERTY", "URL", Str("new")),
                         Entry("TTSBOOLEANPROPERTY", "Fresh", {1}),
                         Entry("TtsRectProperty", "Rect", Cat({Le32(1), Le32(2), Le32(3), Le32(4)}))}));
  AOut.Add("member-of-another-class", Cat({Le32(1), Entry("TtsDWORDProperty", "title", Le32(1))}));
  AOut.Add("plain-group-is-unknown", Cat({Le32(1), Entry("TtsProperties", "Inner", Le32(0))}));
  AOut.Add("hostile-count", Le32(0x7FFFFFFF));
  AOut.Add("hostile-stream-length", Cat({Le32(1), Str("TtsStreamProperty"), Str("S"), Le32(0x7FFFFFF0)}));

  TFuzzItem item(u"");
  static_cast<TtsStringProperty*>(item.GetProperty(u"Title"))->SetValue(u"caf\u00E9 \xD800");
  static_cast<TtsDWORDProperty*>(item.GetProperty(u"Count"))->SetValue(4000000000u);
  static_cast<TtsStreamProperty*>(item.GetProperty(u"Data"))->Value().WriteBuffer("\0\1\2", 3);
  auto* inner = static_cast<TtsProperties*>(item.GetProperty(u"Inner"));
  inner->AddNew<TtsStringProperty>(u"S")->SetValue(u"inner");
  inner->AddNew<TFuzzItem>(u"Nested");
  item.AddNew<TtsDateTimeProperty>(u"T")->SetValue(45000.25);
  item.AddNew<TtsBooleanProperty>(u"B")->SetValue(true);
  item.AddNew<TtsRectProperty>(u"R")->SetValue({-5, -6, 7, 8});
  item.AddNew<TtsStreamProperty>(u"Empty");
  AOut.Add("every-class", Saved(item));

  TFuzzGroup deep(u"");
  TtsProperties* level = &deep;
  for (int i = 0; i < 10; ++i) level = level->AddNew<TFuzzGroup>(u"G");
  level->AddNew<TtsStringProperty>(u"Leaf")->SetValue(u"leaf");
  AOut.Add("nested", Saved(deep));
}

void StreamStorageSeeds(TSeeds AOut) {
  using namespace properties;
  using properties::test::TStorageBytes;
  // The traced event of the unit tests, with one argument of every registered kind.
  const auto event = properties::test::SampleEvent();
  TMemoryStream stream;
  TkwStreamStorage storage(stream);
  event->SaveToStorage(&storage);
  const auto* memory = stream.Memory();
  AOut.Add("trace-event", TBytes(memory, memory + stream.GetSize()));

  AOut.Add("empty-list", TStorageBytes().Int(0).Bytes());
  AOut.Add("new-child", TStorageBytes().Int(1).Child(u"S", u"TkwStringProperty").Str(u"Ab").Bytes());
  AOut.Add("extremes", TStorageBytes()
                           .Int(1)
                           .Child(u"Args", u"TkwProperties")
                           .Int(3)
                           .Child(u"x", u"TkwExtendedProperty")
                           .Raw({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x7F})
                           .Child(u"c", u"TkwCurrencyProperty")
                           .Int64(INT64_MIN)
                           .Child(u"s", u"TkwStreamProperty")
                           .Int(2)
                           .Raw({0xAB, 0xCD})
                           .Bytes());
  // The second record of a child replaces the first's value, here by a negative zero.
  AOut.Add("repeated-child", TStorageBytes()
                                 .Int(1)
                                 .Child(u"Args", u"TkwProperties")
                                 .Int(2)
                                 .Child(u"x", u"TkwExtendedProperty")
                                 .Raw({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F})
                                 .Child(u"X", u"TkwExtendedProperty")
                                 .Raw({0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80})
                                 .Bytes());
  AOut.Add("date-is-not-registered", TStorageBytes()
                                         .Int(1)
                                         .Child(u"Args", u"TkwProperties")
                                         .Int(1)
                                         .Child(u"D", u"TkwDateTimeProperty")
                                         .Double(1)
                                         .Bytes());
  AOut.Add("exhausted", TStorageBytes().Int(5).Raw({'A', 0}).Bytes());
  AOut.Add("hostile-length", TStorageBytes().Int(1).Int(0x7FFFFFFF).Bytes());
}

void CipherKeySeeds(TSeeds AOut) {
  using namespace security;
  const TBytes data(20, 0x5A);  // one full block and a four-byte tail
  for (uint8_t type = 0; type < 8; ++type) {
    TkwCpxCipherKey key(nullptr);
    key.InitializeKey(u"shared cipher password", type, 0, 0);
    TMemoryStream stream;
    key.SaveToStream(stream);
    const auto* memory = stream.Memory();
    const TBytes saved(memory, memory + stream.GetSize());
    AOut.Add("derived-type-" + std::to_string(type), Cat({{type}, saved, data}));
    if (type == 0) AOut.Add("derived-no-data", Cat({{type}, saved}));
  }
  using transport::test::Le32;
  AOut.Add("empty-key", Cat({{0}, Le32(0), data}));
  AOut.Add("short-key", Cat({{1}, Le32(5), {1, 2, 3, 4, 5}, data}));
  TBytes material(300);
  for (size_t i = 0; i < material.size(); ++i) material[i] = static_cast<uint8_t>(i * 7);
  AOut.Add("long-key", Cat({{5}, Le32(300), material, data}));
  AOut.Add("no-length", {0, 0x28, 0});
  AOut.Add("truncated-material", Cat({{0}, Le32(40), {1, 2, 3, 4, 5}}));
  AOut.Add("negative-length", Cat({{0}, Le32(0xFFFFFFFF), {1, 2, 3, 4}}));
  AOut.Add("huge-length", Cat({{0}, Le32(0x7FFFFFFF), {1, 2, 3, 4}}));
}

void CommandLineSeeds(TSeeds AOut) {
  const auto text = [](std::u16string_view AText) {
    TBytes bytes;
    for (const char16_t unit : AText)
      bytes.insert(bytes.end(), {static_cast<uint8_t>(unit), static_cast<uint8_t>(unit >> 8)});
    return bytes;
  };
  AOut.Add("quoted-program",
           text(u"  \"C:\\Program Files\\Tile\\TileAgent.exe\"\t/debugfilter:\"a b\" -halt  "));
  AOut.Add("halt", text(u"agent.exe /HALT"));
  AOut.Add("halt-with-value", text(u"agent.exe /Halt:anything"));
  AOut.Add("no-prefix", text(u"agent.exe halt"));
  AOut.Add("folder-in-path", text(u"C:\\x-halt\\agent.exe"));
  AOut.Add("quoted-value", text(u"agent.exe \"/debugfilter:Info (911)\""));
  AOut.Add("separators", text(u"agent.exe /debugfilter=a:b /debugfilter:a=b"));
  AOut.Add("longer-name", text(u"agent.exe /debugfilterX"));
  AOut.Add("first-value", text(u"agent.exe /a:1 /b:2 /a:3"));
  AOut.Add("bare-prefixes", text(u"agent.exe / -"));
  AOut.Add("control-characters", text(u"a\x01"
                                      u"b\u00A0\u3000 --gtest_brief=1"));
}

}  // namespace
}  // namespace kw::fuzz

int main(int argc, char** argv) {
  using namespace kw::fuzz;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path corpus = argv[1];
  RegisterFuzzGroups();
  BinaryStreamSeeds({corpus, "binary_stream"});
  TransportPropertiesSeeds({corpus, "transport_properties"});
  StreamStorageSeeds({corpus, "stream_storage"});
  CipherKeySeeds({corpus, "cipher_key"});
  CommandLineSeeds({corpus, "command_line"});
  CatalogMessageSeeds({corpus, "catalog_message"});
  TraceConfigurationSeeds({corpus, "trace_configuration"});
  ExchangeRecordsSeeds({corpus, "exchange_records"});
  return 0;
}
