#include "support/TempFolder.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "util/FileLocations.h"

namespace kw::test {

namespace {

namespace fs = std::filesystem;

fs::path ToPath(std::u16string_view APath) { return fs::path(APath).make_preferred(); }

}  // namespace

TTempFolder::TTempFolder() {
  // A random name that nobody holds yet: create_directory reports a folder that existed.
  std::random_device seed;
  std::mt19937 draw(seed());
  const fs::path temp = fs::temp_directory_path();
  for (;;) {
    fs::path folder = temp / ("kwtest_" + std::to_string(draw()));
    if (fs::create_directory(folder)) {
      FPath = folder.make_preferred().u16string();
      return;
    }
  }
}

TTempFolder::~TTempFolder() {
  // Best effort: a file still in use stays behind in the temporary folder.
  std::error_code ignored;
  fs::remove_all(ToPath(FPath), ignored);
}

std::u16string TTempFolder::PathOf(std::u16string_view ARelative) const {
  return FPath + PathDelimiter + std::u16string(ARelative);
}

std::u16string TTempFolder::CreateSubfolder(std::u16string_view ARelative) {
  const std::u16string path = PathOf(ARelative);
  if (!fs::create_directory(ToPath(path))) {
    throw fs::filesystem_error("folder exists already", ToPath(path),
                               std::make_error_code(std::errc::file_exists));
  }
  return path;
}

std::u16string TTempFolder::CopyFileIn(std::u16string_view ASource, std::u16string_view ARelative) {
  const std::u16string target = PathOf(ARelative);
  fs::copy_file(ToPath(ASource), ToPath(target));
  return target;
}

}  // namespace kw::test
