#pragma once

#include <string>
#include <string_view>

namespace kw::test {

// A new, empty folder under the platform's temporary folder, removed with what it holds
// at the end. Paths use the platform's delimiter (PathDelimiter).
class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  // The folder's full path, without a trailing delimiter.
  const std::u16string& Path() const { return FPath; }
  // The full path of ARelative inside the folder; nothing is created.
  std::u16string PathOf(std::u16string_view ARelative) const;
  // Creates the subfolder ARelative (one level) and returns its full path.
  std::u16string CreateSubfolder(std::u16string_view ARelative);
  // Copies ASource to ARelative inside the folder and returns the copy's full path.
  std::u16string CopyFileIn(std::u16string_view ASource, std::u16string_view ARelative);

 private:
  std::u16string FPath;
};

}  // namespace kw::test
