// A fresh home for one test: HOME, the XDG folders and TMPDIR point into a new temporary folder
// (never the real home) until the scope ends, when the variables are put back and the folder is
// removed.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillary::testing {

class TestHome {
 public:
  TestHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillary-home-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    FRoot = pattern;
    Set("HOME", FRoot / "home");
    Set("XDG_CONFIG_HOME", FRoot / "home/.config");
    Set("XDG_DATA_HOME", FRoot / "home/.local/share");
    Set("XDG_STATE_HOME", FRoot / "home/.local/state");
    Set("XDG_CACHE_HOME", FRoot / "home/.cache");
    Set("XDG_DATA_DIRS", FRoot / "usr/share");
    Set("XDG_CONFIG_DIRS", FRoot / "etc/xdg");
    Set("TMPDIR", FRoot / "tmp");
    std::filesystem::create_directories(FRoot / "home");
    std::filesystem::create_directories(FRoot / "tmp");
  }
  ~TestHome() {
    for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
    std::error_code ignored;
    std::filesystem::permissions(FRoot, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(FRoot, ignored);
  }
  TestHome(const TestHome&) = delete;
  TestHome& operator=(const TestHome&) = delete;

  const std::filesystem::path& Root() const { return FRoot; }
  std::filesystem::path Home() const { return FRoot / "home"; }
  // Sets a variable for the scope; an empty optional unsets it.
  void Set(const std::string& aName, const std::optional<std::filesystem::path>& aValue) {
    const char* old = std::getenv(aName.c_str());
    FSaved.emplace_back(aName, old ? std::optional<std::string>(old) : std::nullopt);
    if (aValue)
      ::setenv(aName.c_str(), aValue->c_str(), 1);
    else
      ::unsetenv(aName.c_str());
  }

 private:
  std::filesystem::path FRoot;
  std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

}  // namespace quillary::testing
