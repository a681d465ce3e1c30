#include "properties/ValueProperties.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>

#include "properties/NumberText.h"
#include "properties/StreamProperty.h"
#include "properties/StreamStorage.h"
#include "support/TestStreams.h"
#include "util/DateTime.h"
#include "util/PlatformServices.h"
#include "util/TextConversion.h"

namespace kw::properties {
namespace {

// AText with the neutral locale's separators replaced by the user's, so that the same
// expectations hold under any locale.
std::u16string Localised(std::u16string AText) {
  const TFormatSettings& settings = platform::UserFormatSettings();
  for (auto& c : AText) {
    if (c == u'.') c = settings.DecimalSeparator;
    if (c == u':') c = settings.TimeSeparator;
  }
  return AText;
}

struct KindCase {
  std::string name;
  // A property "P" holding the first (0) or the second (1) sample value.
  std::function<std::unique_ptr<TkwCustomProperty>(int)> make;
  // Sets the first value again.
  std::function<void(TkwCustomProperty&)> setFirstAgain;
  std::u16string text;
};

template <class TProperty>
KindCase Kind(typename TProperty::TValue AFirst, typename TProperty::TValue ASecond, std::u16string AText) {
  return {Utf16ToUtf8(TProperty::ClassName),
          [=](int AWhich) -> std::unique_ptr<TkwCustomProperty> {
            auto property = std::make_unique<TProperty>(u"P");
            property->SetValue(AWhich == 0 ? AFirst : ASecond);
            return property;
          },
          [=](TkwCustomProperty& AProperty) { static_cast<TProperty&>(AProperty).SetValue(AFirst); },
          std::move(AText)};
}

TEST(ValueProperties, EachKindShowsComparesAndTracksItsValue) {
  const KindCase cases[] = {
      Kind<TkwStringProperty>(u"Text", u"text", u"Text"),
      Kind<TkwAnsiStringProperty>("Ansi", "ansi", u"Ansi"),
      Kind<TkwBooleanProperty>(true, false, u"True"),
      Kind<TkwIntegerProperty>(-2147483647 - 1, 1, u"-2147483648"),
      Kind<TkwByteProperty>(255, 1, u"255"),
      Kind<TkwWordProperty>(65535, 1, u"65535"),
      Kind<TkwInt64Property>(std::numeric_limits<int64_t>::max(), 1, u"9223372036854775807"),
      Kind<TkwExtendedProperty>(-2.5L, 2.5L, Localised(u"-2.5")),
      Kind<TkwCurrencyProperty>(TCurrency{-12345678}, TCurrency{1}, Localised(u"-1234.5678")),
      Kind<TkwAnsiCharProperty>('A', 'a', u"A"),
      Kind<TkwCharProperty>(u'\u20AC', u'e', u"\u20AC"),
      Kind<TkwDateTimeProperty>(EncodeDateTime({2026, 12, 21, 9, 15, 2, 417}), 1.0,
                                Localised(u"21.12.2026 09:15:02")),
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto first = c.make(0);
    EXPECT_TRUE(first->Modified());
    EXPECT_EQ(first->AsString(), c.text);
    first->SetModified(false);
    c.setFirstAgain(*first);
    EXPECT_FALSE(first->Modified()) << "the same value again changes nothing";
    EXPECT_TRUE(first->IsEqual(*c.make(0)));
    EXPECT_FALSE(first->IsEqual(*c.make(1)));
  }
  TkwIntegerProperty integer(u"P");
  EXPECT_FALSE(integer.IsEqual(TkwWordProperty(u"P"))) << "zero in both, but another class";
  EXPECT_TRUE(integer.IsEqual(TkwIntegerProperty(u"p")));
  EXPECT_FALSE(integer.Modified()) << "a new property holds zero and is not modified";
}

TEST(ValueProperties, AnsiTextsComeFromTheAnsiCodePage) {
  TkwAnsiStringProperty text(u"P");
  text.SetValue("caf\xE9");
  EXPECT_EQ(text.AsString(), AnsiToUnicode("caf\xE9"));
  TkwAnsiCharProperty character(u"P");
  character.SetValue('\x80');
  EXPECT_EQ(character.AsString(), AnsiToUnicode("\x80"));
}

TEST(ExtendedText, IsTheGeneralFormatWithFifteenDigits) {
  struct Case {
    TExtended value;
    std::u16string_view text;
  };
  const Case cases[] = {
      {0.0L, u"0"},
      {-0.0L, u"0"},
      {1.0L, u"1"},
      {100.0L, u"100"},
      {0.1L, u"0.1"},
      {1.0L / 3, u"0.333333333333333"},
      {2.0L / 3, u"0.666666666666667"},
      {-1234.5L, u"-1234.5"},
      {9.9999999999999999L, u"10"},
      {123456789012345.0L, u"123456789012345"},
      {1234567890123456.0L, u"1.23456789012346E15"},
      {1e15L, u"1E15"},
      {0.0001L, u"0.0001"},
      {0.00001L, u"1E-5"},
      {-1.5e-7L, u"-1.5E-7"},
      {1e100L, u"1E100"},
      {1.18973149535723176502e+4932L, u"1.18973149535723E4932"},
      {std::numeric_limits<TExtended>::quiet_NaN(), u"NAN"},
      {std::numeric_limits<TExtended>::infinity(), u"INF"},
      {-std::numeric_limits<TExtended>::infinity(), u"-INF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.text));
    EXPECT_EQ(ExtendedToText(c.value, u'.'), c.text);
  }
  EXPECT_EQ(ExtendedToText(-1234.5L, u','), u"-1234,5");
}

TEST(ExtendedText, ValuesEqualToFifteenDigitsAreEqual) {
  TkwExtendedProperty a(u"P"), b(u"P");
  a.SetValue(1.0L / 3);
  b.SetValue(1.0L / 3 + 1e-17L);
  EXPECT_TRUE(a.IsEqual(b));
  b.SetModified(false);
  b.SetValue(1.0L / 3);
  EXPECT_TRUE(b.Modified()) << "a different value is a change, though it shows the same";
  b.SetValue(1.0L / 3 + 1e-14L);
  EXPECT_FALSE(a.IsEqual(b));
  a.SetValue(std::numeric_limits<TExtended>::quiet_NaN());
  a.SetModified(false);
  a.SetValue(std::numeric_limits<TExtended>::quiet_NaN());
  EXPECT_FALSE(a.Modified());
}

TEST(CurrencyText, IsAPlainNumberWithUpToFourDecimals) {
  struct Case {
    int64_t value;
    std::u16string_view text;
  };
  const Case cases[] = {
      {0, u"0"},
      {10000, u"1"},
      {15000, u"1.5"},
      {-5, u"-0.0005"},
      {1230000, u"123"},
      {12345678, u"1234.5678"},
      {10001000, u"1000.1"},
      {std::numeric_limits<int64_t>::min(), u"-922337203685477.5808"},
      {std::numeric_limits<int64_t>::max(), u"922337203685477.5807"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CurrencyToText(TCurrency{c.value}, u'.'), c.text);
  }
}

TEST(DateTimeProperty, ShowsItsPatternOrTheDefaultOne) {
  TkwDateTimeProperty stamp(u"TimeStamp");
  stamp.SetValue(EncodeDateTime({2026, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(stamp.AsString(), Localised(u"02.01.2026 03:04:05"));
  stamp.SetFormatString(u"yyyy-mm-dd hh:nn:ss.zzz");
  EXPECT_EQ(stamp.AsString(), Localised(u"2026-01-02 03:04:05.006"));
  stamp.SetFormatString(u"dd.mm.yyyy qq");
  EXPECT_EQ(stamp.AsString(), Localised(u"02.01.2026 03:04:05")) << "an unusable pattern falls back";
  stamp.SetValue(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(stamp.AsString(), u"NAN") << "no date at all still shows what it holds";
}

std::vector<uint8_t> Content(const TkwMemoryStream& AStream) {
  return {AStream.Memory(), AStream.Memory() + AStream.Size()};
}

TEST(StreamProperty, LoadsHexadecimalText) {
  struct Case {
    std::string_view hex;
    bool converted;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"0aFF", true, {0x0A, 0xFF}},
      {"", true, {}},
      {"abc", false, {1, 2, 3}},  // odd length: nothing changes
      // A pair that is no number ends the conversion; nothing stale or uninitialised stays.
      {"12zz3456", false, {0x12, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    TkwStreamProperty property(u"P");
    property.Value().WriteBuffer("\x01\x02\x03", 3);
    property.SetModified(false);
    EXPECT_EQ(property.LoadFromHex(c.hex), c.converted);
    EXPECT_EQ(Content(property.Value()), c.bytes);
    const bool changed = c.hex.size() % 2 == 0;
    EXPECT_EQ(property.Modified(), changed);
    EXPECT_EQ(property.Value().Position(), changed ? 0 : 3);
  }
}

TEST(StreamProperty, ShowsItsBytesInHexadecimalAndComparesThem) {
  TkwStreamProperty property(u"P");
  EXPECT_EQ(property.AsString(), u"");
  property.Value().WriteBuffer("\x0A\xFF\x00\x5c", 4);
  property.Value().SetPosition(1);
  EXPECT_EQ(property.AsString(), u"0AFF005C");
  EXPECT_EQ(property.Value().Position(), 1);

  TkwStreamProperty same(u"p");
  same.LoadFromHex("0aff005c");
  EXPECT_TRUE(property.IsEqual(same));
  TkwStreamProperty longer(u"P");
  longer.LoadFromHex("0aff005c00");
  EXPECT_FALSE(property.IsEqual(longer));
  TkwStreamProperty other(u"P");
  other.LoadFromHex("0aff005d");
  EXPECT_FALSE(property.IsEqual(other));
  EXPECT_TRUE(TkwStreamProperty(u"P").IsEqual(TkwStreamProperty(u"P")));
}

TEST(StreamProperty, EveryChangeOfTheContentMarksItModified) {
  TMemoryStream source;
  test::Fill(source, {1, 2});
  TMemoryStream stored;
  TkwStreamStorage storage(stored);
  TkwStreamProperty saved(u"P");
  saved.Value().WriteBuffer("\x07", 1);
  saved.SaveToStorage(&storage);
  EXPECT_FALSE(saved.Modified());
  EXPECT_EQ(saved.Value().Position(), 1);

  const std::pair<const char*, std::function<void(TkwStreamProperty&)>> changes[] = {
      {"write", [](auto& p) { p.Value().WriteBuffer("\x09", 1); }},
      {"clear", [](auto& p) { p.Value().Clear(); }},
      {"load from stream", [&](auto& p) { p.Value().LoadFromStream(source); }},
      {"load from storage", [&](auto& p) { stored.SetPosition(0), p.LoadFromStorage(&storage); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    TkwStreamProperty property(u"P");
    EXPECT_FALSE(property.Modified());
    change(property);
    EXPECT_TRUE(property.Modified());
  }
  TkwStreamProperty loaded(u"P");
  loaded.Value().WriteBuffer("\x01\x02\x03", 3);
  stored.SetPosition(0);
  loaded.LoadFromStorage(&storage);
  EXPECT_EQ(Content(loaded.Value()), std::vector<uint8_t>{7}) << "emptied before loading";

  TkwStreamProperty unchanged(u"P");
  unchanged.Value().WriteBuffer("", 0);
  unchanged.Value().SetSize(0);
  uint8_t byte;
  unchanged.Value().Read(&byte, 1);
  EXPECT_FALSE(unchanged.Modified());
}

// Counts the change notifications of one stream and checks that they name it.
class TChangeCounter {
 public:
  explicit TChangeCounter(TkwMemoryStream& AStream) : FStream(AStream) {
    AStream.SetOnChange(TkwMemoryStreamOnChangeEvent::Bind<&TChangeCounter::ehChange>(this));
  }
  int Changes() const { return FChanges; }

 private:
  void ehChange(TkwMemoryStream& ASender) {
    EXPECT_EQ(&ASender, &FStream);
    ++FChanges;
  }

  TkwMemoryStream& FStream;
  int FChanges = 0;
};

TEST(MemoryStream, SavesToAndLoadsFromFiles) {
  const std::u16string name = u"kwMemoryStreamTest.bin";
  TkwMemoryStream stream;
  stream.WriteBuffer("\x00\x01\xFE", 3);
  stream.SaveToFile(name);
  TkwMemoryStream loaded;
  TChangeCounter counter(loaded);
  loaded.LoadFromFile(name);
  EXPECT_EQ(Content(loaded), (std::vector<uint8_t>{0x00, 0x01, 0xFE}));
  EXPECT_EQ(counter.Changes(), 1);
  std::filesystem::remove(std::filesystem::path(name));
  EXPECT_THROW(loaded.LoadFromFile(name), EStreamError);
  EXPECT_EQ(Content(loaded).size(), 3u);
}

}  // namespace
}  // namespace kw::properties
