#include "transport/TransportMemoryStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "support/TestStreams.h"
#include "transport/TransportProperties.h"
#include "util/Exceptions.h"
#include "util/TextConversion.h"

namespace kw::transport {
namespace {

// Counts the change notifications of one stream.
class TChangeCounter {
 public:
  explicit TChangeCounter(TtsMemoryStream& AStream) {
    AStream.SetOnChange(TtsMemoryStreamOnChangeEvent::Bind<&TChangeCounter::ehChange>(this));
  }
  int Changes = 0;

 private:
  void ehChange(TtsMemoryStream&) { ++Changes; }
};

// A file name of this test run's own, removed again with the object.
class TTempFile {
 public:
  TTempFile() {
    static std::atomic<int> counter{0};
    FPath = std::filesystem::temp_directory_path() /
            ("kw_tsmemorystream_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             std::to_string(counter++) + ".bin");
  }
  ~TTempFile() {
    std::error_code ignored;
    std::filesystem::remove(FPath, ignored);
  }
  std::u16string Name() const { return FPath.u16string(); }

 private:
  std::filesystem::path FPath;
};

TEST(TransportMemoryStream, OnlyWritingAndLoadingFireTheChangeEvent) {
  struct Case {
    const char* name;
    std::function<void(TtsMemoryStream&, const std::u16string& file)> act;
    int changes;
  };
  const Case cases[] = {
      {"Write", [](TtsMemoryStream& s, auto&) { s.Write("abc", 3); }, 1},
      {"WriteBuffer", [](TtsMemoryStream& s, auto&) { s.WriteBuffer("abc", 3); }, 1},
      {"Write of nothing", [](TtsMemoryStream& s, auto&) { s.Write("", 0); }, 1},
      {"LoadFromStream",
       [](TtsMemoryStream& s, auto&) {
         TMemoryStream source;
         source.WriteBuffer("xyz", 3);
         s.LoadFromStream(source);
       },
       1},
      {"LoadFromFile", [](TtsMemoryStream& s, const std::u16string& file) { s.LoadFromFile(file); }, 1},
      {"Read",
       [](TtsMemoryStream& s, auto&) {
         char buffer[2];
         s.ReadBuffer(buffer, 2);
       },
       0},
      {"Seek", [](TtsMemoryStream& s, auto&) { s.Seek(1, TSeekOrigin::soCurrent); }, 0},
      {"SetSize", [](TtsMemoryStream& s, auto&) { s.SetSize(100); }, 0},
      {"Clear", [](TtsMemoryStream& s, auto&) { s.Clear(); }, 0},
      {"SaveToStream",
       [](TtsMemoryStream& s, auto&) {
         TMemoryStream target;
         s.SaveToStream(target);
       },
       0},
      {"SaveToFile", [](TtsMemoryStream& s, const std::u16string& file) { s.SaveToFile(file); }, 0},
  };
  TTempFile file;
  {
    TtsMemoryStream content;
    content.WriteBuffer("file", 4);
    content.SaveToFile(file.Name());
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TtsMemoryStream stream;
    stream.WriteBuffer("0123", 4);
    stream.SetPosition(0);
    TChangeCounter counter(stream);
    c.act(stream, file.Name());
    EXPECT_EQ(counter.Changes, c.changes);
  }
}

TEST(TransportMemoryStream, ForwardsToItsInnerStream) {
  TtsMemoryStream stream;
  stream.WriteBuffer("abcdef", 6);
  EXPECT_EQ(stream.GetSize(), 6);
  EXPECT_EQ(stream.Seek(-2, TSeekOrigin::soEnd), 4);
  char two[2];
  EXPECT_EQ(stream.Read(two, 5), 2);
  EXPECT_EQ(std::string(two, 2), "ef");
  stream.SetSize(3);
  EXPECT_EQ(stream.Position(), 3);
  TMemoryStream copy;
  stream.SaveToStream(copy);
  EXPECT_EQ(test::Bytes(copy), (std::vector<uint8_t>{'a', 'b', 'c'}));
  stream.Clear();
  EXPECT_EQ(stream.GetSize(), 0);
}

TEST(TransportMemoryStream, FilesRoundTripAndMissingOnesRaise) {
  TTempFile file;
  TtsMemoryStream written;
  const std::string bytes("\0\xFF\x10z", 4);
  written.WriteBuffer(bytes.data(), 4);
  written.SaveToFile(file.Name());

  TtsMemoryStream read;
  read.WriteBuffer("old content", 11);
  read.LoadFromFile(file.Name());
  EXPECT_EQ(read.GetSize(), 4);
  read.SetPosition(0);
  std::string back(4, '\0');
  read.ReadBuffer(back.data(), 4);
  EXPECT_EQ(back, bytes);

  TTempFile missing;
  try {
    read.LoadFromFile(missing.Name());
    ADD_FAILURE() << "no error";
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message(), u"Cannot open file \"" + missing.Name() + u"\".");
  }
  EXPECT_EQ(read.GetSize(), 4) << "a failed load leaves the content";
  EXPECT_THROW(read.SaveToFile(missing.Name() + u"/no/such/folder"), EStreamError);
}

TEST(TransportMemoryStream, ZeroesItsBytesWhenReleased) {
  test::TInspectingAllocator allocator;
  {
    TtsMemoryStream stream(allocator);
    for (int i = 0; i < 100; ++i) stream.WriteBuffer("secret", 6);
  }
  EXPECT_GT(allocator.Released, 0);
  EXPECT_EQ(allocator.NonZeroBytes, 0u);
}

TEST(TransportStreamProperty, ChangesOfTheStreamMarkThePropertyModified) {
  TtsStreamProperty prop(u"Data");
  char buffer[1];
  prop.Value().Read(buffer, 1);
  prop.Value().SetSize(5);
  prop.Value().Seek(0, TSeekOrigin::soEnd);
  EXPECT_FALSE(prop.Modified());
  prop.Value().WriteBuffer("x", 1);
  EXPECT_TRUE(prop.Modified());

  TtsStreamProperty loaded(u"Data");
  TMemoryStream source;
  source.WriteBuffer("abc", 3);
  loaded.Value().LoadFromStream(source);
  EXPECT_TRUE(loaded.Modified());
}

TEST(TransportStreamProperty, AssignTakesOverTheWholeContent) {
  TtsStreamProperty source(u"A");
  source.Value().WriteBuffer("abcdef", 6);
  source.Value().SetPosition(2);
  TtsStreamProperty target(u"B");
  target.Value().WriteBuffer("much longer old content", 23);
  target.SetModified(false);
  target.Assign(&source);
  EXPECT_TRUE(target.Modified());
  EXPECT_EQ(source.Value().Position(), 2) << "the source is not moved";
  TMemoryStream copy;
  target.Value().SaveToStream(copy);
  EXPECT_EQ(test::Bytes(copy), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f'}));
  target.Assign(&target);
  EXPECT_EQ(target.Value().GetSize(), 6);
}

TEST(TransportStreamProperty, ReadingLeavesTheStreamAtItsStartAndThePropertyUnmodified) {
  TtsProperties sent(u"");
  sent.AddNew<TtsStreamProperty>(u"Data")->Value().WriteBuffer("abc", 3);
  TMemoryStream wire;
  sent.SaveToStream(&wire, true);
  wire.SetPosition(0);

  TtsProperties received(u"");
  auto* data = received.AddNew<TtsStreamProperty>(u"Data");
  data->Value().WriteBuffer("old", 3);
  received.LoadFromStream(&wire);
  EXPECT_FALSE(data->Modified());
  EXPECT_EQ(data->Value().GetSize(), 3);
  EXPECT_EQ(data->Value().Position(), 0);
}

}  // namespace
}  // namespace kw::transport
