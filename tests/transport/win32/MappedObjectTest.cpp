#include "transport/win32/MappedObject.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/TempFolder.h"
#include "util/Exceptions.h"
#include "util/win32/UniqueHandle.h"

namespace kw::transport {
namespace {

const wchar_t* W(const std::u16string& AText) { return reinterpret_cast<const wchar_t*>(AText.c_str()); }

void WriteFile(const std::u16string& APath, const std::vector<uint8_t>& ABytes) {
  const unique_file file(::CreateFileW(W(APath), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  ASSERT_TRUE(file);
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(file.Get(), ABytes.data(), static_cast<DWORD>(ABytes.size()), &written, nullptr));
}

std::vector<uint8_t> ReadFile(const std::u16string& APath) {
  const unique_file file(
      ::CreateFileW(W(APath), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  std::vector<uint8_t> bytes(4096);
  DWORD read = 0;
  if (!file || !::ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
    return {};
  bytes.resize(read);
  return bytes;
}

class MappedFile : public testing::Test {
 protected:
  kw::test::TTempFolder FFolder;
  const std::u16string FPath = FFolder.PathOf(u"mapped.bin");
  const std::vector<uint8_t> FContent = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
};

TEST_F(MappedFile, ReadAccessMapsTheWholeFileAndNeverWritesIt) {
  WriteFile(FPath, FContent);
  {
    ThMappedObject mapped(FPath, moaRead);
    EXPECT_EQ(mapped.Access(), moaRead);
    EXPECT_TRUE(mapped.MappingName().empty());
    ASSERT_EQ(mapped.MemorySize(), FContent.size());
    EXPECT_EQ(std::vector<uint8_t>(mapped.Bytes(), mapped.Bytes() + mapped.MemorySize()), FContent);
    mapped.Clear();
    EXPECT_EQ(mapped.Bytes()[0], 1);
  }
  EXPECT_EQ(ReadFile(FPath), FContent);
}

TEST_F(MappedFile, ReadWriteAccessWritesThroughToTheFile) {
  WriteFile(FPath, FContent);
  {
    ThMappedObject mapped(FPath, moaReadWrite);
    mapped.Bytes()[12] = 0xEE;
  }
  std::vector<uint8_t> expected = FContent;
  expected[12] = 0xEE;
  EXPECT_EQ(ReadFile(FPath), expected);
}

TEST_F(MappedFile, MissingOrEmptyFileRaisesAnOperatingSystemError) {
  EXPECT_THROW(ThMappedObject(FPath, moaRead), EOSError);
  WriteFile(FPath, {});
  EXPECT_THROW(ThMappedObject(FPath, moaReadWrite), EOSError);
}

}  // namespace
}  // namespace kw::transport
