#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "trace/FileListener.h"
#include "trace/TraceSystem.h"
#include "util/win32/UniqueHandle.h"

namespace kw::trace {
namespace {

unique_file Open(const std::u16string& APath, DWORD AAccess) {
  return unique_file(::CreateFileW(reinterpret_cast<const wchar_t*>(APath.c_str()), AAccess,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
}

TEST(LogFileSharing, OthersMayReadTheLogWhileItIsWrittenButNotWrite) {
  const auto folder = std::filesystem::temp_directory_path() / ("kw-sharing-" + std::to_string(::GetCurrentProcessId()));
  std::filesystem::remove_all(folder);
  const std::u16string file = (folder / "taLog.log").u16string();
  {
    TTraceSystem system;
    TtsFileListener listener(u"Log", 0, file);
    system.AddListener(&listener, true);
    system.TraceSource(u"KEYWARD_LOG").Trace(etInfo, 911, u"open");

    unique_file reader = Open(file, GENERIC_READ);
    EXPECT_TRUE(reader);
    unique_file writer = Open(file, GENERIC_WRITE);
    EXPECT_FALSE(writer);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // Nor delete or rename it: the agent writes on without looking for the file again.
    const auto* name = reinterpret_cast<const wchar_t*>(file.c_str());
    EXPECT_FALSE(::DeleteFileW(name));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    const std::u16string moved = file + u".moved";
    EXPECT_FALSE(::MoveFileW(name, reinterpret_cast<const wchar_t*>(moved.c_str())));

    // While someone reads, the agent still writes.
    system.TraceSource(u"KEYWARD_LOG").Trace(etInfo, 911, u"second");
    LARGE_INTEGER size{};
    ASSERT_TRUE(::GetFileSizeEx(reader.Get(), &size));
    EXPECT_GT(size.QuadPart, 100);
  }
  // The listener has gone and closed the file: now anyone may write it.
  EXPECT_TRUE(Open(file, GENERIC_WRITE));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kw::trace
