#include "util/NotifyingMemoryStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TestStreams.h"
#include "util/BinaryStream.h"
#include "util/Exceptions.h"

namespace kw {
namespace {

using Bytes = std::vector<uint8_t>;

class TCountingStream final : public TNotifyingMemoryStream {
 public:
  TCountingStream() : TNotifyingMemoryStream(TClearNotice::Silent) {}
  int Changes = 0;

 private:
  void Changed() override { ++Changes; }
};

Bytes Content(const TCountingStream& AStream) {
  return {AStream.Memory(), AStream.Memory() + AStream.Size()};
}

// A file name of this test run's own, removed again with the object.
class TTempFile {
 public:
  TTempFile() {
    static std::atomic<int> counter{0};
    FPath = std::filesystem::temp_directory_path() /
            ("kw_notifyingstream_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             std::to_string(counter++) + ".bin");
  }
  ~TTempFile() {
    std::error_code ignored;
    std::filesystem::remove(FPath, ignored);
  }
  const std::filesystem::path& Path() const { return FPath; }
  std::u16string Name() const { return FPath.u16string(); }

 private:
  std::filesystem::path FPath;
};

TEST(NotifyingMemoryStream, IsFilledByStreamReadersThroughWriteSoThatTheOwnerHears) {
  TMemoryStream wire;
  test::Fill(wire, {3, 0, 0, 0, 7, 8, 9});
  TCountingStream target;
  target.WriteBuffer("\x01\x02\x03\x04\x05", 5);
  target.Changes = 0;
  ThStream(wire).ReadStream(&target);
  EXPECT_EQ(Content(target), (Bytes{7, 8, 9}));
  EXPECT_EQ(target.Position(), 3) << "written like any other stream, not filled in place";
  EXPECT_GT(target.Changes, 0);
}

TEST(NotifyingMemoryStream, IsWrittenOutWholeWithoutAChange) {
  TCountingStream source;
  source.WriteBuffer("abcde", 5);
  source.SetPosition(2);
  source.Changes = 0;
  TMemoryStream wire;
  ThStream(wire).WriteStream(&source);
  EXPECT_EQ(test::Bytes(wire), (Bytes{5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e'}));
  EXPECT_EQ(source.Position(), 5);
  EXPECT_EQ(source.Changes, 0);
}

TEST(NotifyingMemoryStream, RefusesFilesItCannotUseAndKeepsItsContent) {
  TCountingStream stream;
  stream.WriteBuffer("old", 3);
  stream.Changes = 0;
  TTempFile missing;
  try {
    stream.LoadFromFile(missing.Name());
    ADD_FAILURE() << "no error";
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message(), u"Cannot open file \"" + missing.Name() + u"\".");
  }
  const std::u16string unwritable = missing.Name() + u"/no/such/folder";
  try {
    stream.SaveToFile(unwritable);
    ADD_FAILURE() << "no error";
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message(), u"Cannot create file \"" + unwritable + u"\".");
  }

  // One byte more than a stream value's 32-bit count can carry; the file is sparse.
  TTempFile huge;
  { std::ofstream create(huge.Path(), std::ios::binary); }
  std::filesystem::resize_file(huge.Path(), uintmax_t{1} << 31);
  try {
    stream.LoadFromFile(huge.Name());
    ADD_FAILURE() << "no error";
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message(), u"Cannot read file \"" + huge.Name() + u"\".");
  }
  EXPECT_EQ(Content(stream), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(stream.Changes, 0);
}

}  // namespace
}  // namespace kw
