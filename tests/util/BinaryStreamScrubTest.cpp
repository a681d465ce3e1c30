// Texts that pass through the UTF-8 string helpers may be passwords: no copy made on the way
// may be released with the text still in it. The program looks into every block as it
// is freed, through the test allocation hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>

#include "support/AllocationHooks.h"
#include "support/TestStreams.h"
#include "util/BinaryStream.h"
#include "util/Exceptions.h"
#include "util/SecuredMemoryStream.h"

namespace {

int TextsReleased = 0;

// The marker every test text begins with, as UTF-8 and as UTF-16LE bytes.
constexpr std::string_view MarkerUtf8 = "Zq7#";
constexpr char MarkerUtf16[] = {'Z', 0, 'q', 0, '7', 0, '#', 0};

void CountTexts(const uint8_t* ABlock, size_t ASize) {
  const auto* begin = reinterpret_cast<const char*>(ABlock);
  const char* end = begin + ASize;
  if (std::search(begin, end, MarkerUtf8.begin(), MarkerUtf8.end()) != end ||
      std::search(begin, end, std::begin(MarkerUtf16), std::end(MarkerUtf16)) != end) {
    ++TextsReleased;
  }
}

}  // namespace

namespace kw {
namespace {

// Counts the blocks freed while it exists that still hold a test text.
class TReleaseWatch {
 public:
  TReleaseWatch() {
    TextsReleased = 0;
    kw::test::SetReleaseObserver(&CountTexts);
  }
  ~TReleaseWatch() { kw::test::SetReleaseObserver(nullptr); }
  int Released() const { return TextsReleased; }
};

TEST(StreamScrub, TheWatchSeesATextReleased) {
  auto* text = new std::u16string(u"Zq7# a text long enough for the heap");
  TReleaseWatch watch;
  delete text;
  EXPECT_EQ(watch.Released(), 1);
}

TEST(StreamScrub, NoCopyOfAUtf8TextIsReleasedWithTheTextInIt) {
  const std::u16string texts[] = {
      u"Zq7#secret",                               // ASCII on the stack
      u"Zq7#p\u00E4ssw\u00F6rd geheim",            // converted
      u"Zq7#" + std::u16string(300, u'x'),         // long: read through a heap copy
      u"Zq7#\u00FC" + std::u16string(300, u'y'),   // long and converted
      u"Zq7#\xD83D\xDE00 and a lone \xDC00 unit",  // a pair and a lone surrogate
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text.size()));
    ThSecuredMemoryStream wire;
    ThStream stream(wire);
    std::u16string fresh;
    std::u16string reused = u"Zq7# an older value in a heap buffer";
    {
      TReleaseWatch watch;
      stream.WriteWideStringInUTF8(text);
      stream.WriteWideStringInUTF8(text);
      stream.SetPosition(0);
      fresh = stream.ReadWideStringInUTF8();
      stream.ReadWideStringInUTF8(reused);  // grows: the old buffer goes
      EXPECT_EQ(watch.Released(), 0);
    }
    EXPECT_EQ(fresh, text);
    EXPECT_EQ(reused, text);
  }
}

TEST(StreamScrub, BytesThatAreNotUtf8LeaveNoCopyEither) {
  const std::string invalid[] = {
      "Zq7#\xC3",                               // cut short
      "Zq7#abcdefghijklmnop\xFF",               // a byte UTF-8 never has
      "Zq7#" + std::string(300, 'z') + "\x80",  // long
  };
  for (const auto& bytes : invalid) {
    SCOPED_TRACE(bytes.size());
    ThSecuredMemoryStream wire;
    ThStream stream(wire);
    stream.WriteString(bytes);
    stream.SetPosition(0);
    std::u16string value = u"Zq7# an older value in a heap buffer";
    {
      TReleaseWatch watch;
      stream.ReadWideStringInUTF8(value);
      EXPECT_EQ(watch.Released(), 0);
    }
    EXPECT_EQ(value, u"");
  }
}

TEST(StreamScrub, AShortReadLeavesNoPartOfTheTextBehind) {
  // The stream holds the whole value but hands over only part of it when asked.
  const std::string narrow = "Zq7# a narrow text long enough for the heap";
  const std::u16string wide = u"Zq7# a wide text long enough for the heap";
  struct Case {
    const char* name;
    std::function<void(ThStream&)> write;
    std::function<void(ThStream&)> read;
  };
  const Case cases[] = {
      {"ReadString", [&](ThStream& AStream) { AStream.WriteString(narrow); },
       [](ThStream& AStream) { (void)AStream.ReadString(); }},
      {"ReadWideString", [&](ThStream& AStream) { AStream.WriteWideString(wide); },
       [](ThStream& AStream) { (void)AStream.ReadWideString(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TFailingStream wire(4 + 24);  // the length, then 24 bytes of the text
    {
      ThSecuredMemoryStream whole;
      ThStream writer(whole);
      c.write(writer);
      wire.SetSize(whole.GetSize());
      std::memcpy(wire.Memory(), whole.Memory(), static_cast<size_t>(whole.GetSize()));
    }
    ThStream reader(wire);
    TReleaseWatch watch;
    EXPECT_THROW(c.read(reader), EReadError);
    EXPECT_EQ(watch.Released(), 0);
  }
}

}  // namespace
}  // namespace kw
