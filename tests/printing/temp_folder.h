// A fresh temporary folder for one test, removed with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace quillary::testing {

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp replaces the X's in this buffer, so afterwards the pattern is the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "quillary-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    FPath = pattern;
  }
  ~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
  }
  // A copy would remove the same folder a second time.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  std::string operator/(const std::string& aName) const { return (FPath / aName).string(); }

 private:
  std::filesystem::path FPath;
};

}  // namespace quillary::testing
