#include "util/Streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "support/TestStreams.h"
#include "util/Exceptions.h"
#include "util/SecuredMemoryStream.h"

namespace kw {
namespace {

using test::TInspectingAllocator;

std::vector<uint8_t> Pattern(size_t ASize) {
  std::vector<uint8_t> bytes(ASize);
  std::iota(bytes.begin(), bytes.end(), uint8_t{1});
  std::replace(bytes.begin(), bytes.end(), uint8_t{0}, uint8_t{0xAA});
  return bytes;
}

TEST(SecuredMemoryStream, ZeroesEveryBufferItGivesUp) {
  TInspectingAllocator allocator;
  const auto data = Pattern(100);
  {
    ThSecuredMemoryStream stream(allocator);
    // Many small writes grow the buffer several times; each old buffer held data.
    for (int i = 0; i < 200; ++i) stream.WriteBuffer(data.data(), 100);
    stream.SetSize(10);  // shrinking keeps the buffer with the old bytes behind the size
    EXPECT_EQ(test::Bytes(stream), std::vector<uint8_t>(data.begin(), data.begin() + 10));
    stream.Clear();
    stream.WriteBuffer(data.data(), 100);
  }
  EXPECT_GT(allocator.Released, 3);
  EXPECT_GT(allocator.ReleasedBytes, 20000u);
  EXPECT_EQ(allocator.NonZeroBytes, 0u);
}

TEST(SecuredMemoryStream, APlainMemoryStreamDoesNotZero) {
  // Shows that the inspection above can see what a buffer held.
  TInspectingAllocator allocator;
  const auto data = Pattern(100);
  {
    TMemoryStream stream(allocator);
    stream.WriteBuffer(data.data(), 100);
  }
  EXPECT_EQ(allocator.NonZeroBytes, 100u);
}

TEST(MemoryStream, ReadsWritesAndSeeksLikeAFile) {
  TMemoryStream stream;
  const auto data = Pattern(10);
  stream.WriteBuffer(data.data(), 10);
  EXPECT_EQ(stream.GetSize(), 10);
  EXPECT_EQ(stream.Position(), 10);

  stream.Seek(-4, TSeekOrigin::soEnd);
  uint8_t four[4];
  EXPECT_EQ(stream.Read(four, 8), 4);  // only what is left
  EXPECT_EQ(four[0], data[6]);
  EXPECT_EQ(stream.Read(four, 4), 0);
  EXPECT_THROW(stream.ReadBuffer(four, 1), EReadError);

  stream.SetPosition(12);  // writing past the end extends the stream
  stream.WriteBuffer(data.data(), 2);
  EXPECT_EQ(stream.GetSize(), 14);

  stream.SetSize(5);
  EXPECT_EQ(stream.Position(), 5);  // a position beyond the new size moves back to it

  test::TPlainStream copy;
  stream.SaveToStream(copy);
  TMemoryStream loaded;
  loaded.LoadFromStream(copy);
  EXPECT_EQ(test::Bytes(loaded), std::vector<uint8_t>(data.begin(), data.begin() + 5));

  stream.Clear();
  EXPECT_EQ(stream.GetSize(), 0);
  EXPECT_EQ(stream.Capacity(), 0u);
  EXPECT_EQ(stream.Memory(), nullptr);
}

TEST(MemoryStream, ExactCountTransfersRaiseOnShortStreams) {
  test::TFailingStream stream(3);
  const uint8_t bytes[4] = {1, 2, 3, 4};
  EXPECT_THROW(stream.WriteBuffer(bytes, 4), EWriteError);
  EXPECT_EQ(stream.GetSize(), 3);
}

}  // namespace
}  // namespace kw
