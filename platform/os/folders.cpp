/*
 * Works out folder paths from environment variables, with fixed fallbacks. Base directories come
 * from an absolute variable or a folder below home; user directories also look into
 * user-dirs.dirs, itself found through the config base directory. The variables are read with
 * getenv, so no other thread may change the environment during a call.
 */
#include "platform/os/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/os/file_system.h"

namespace quillary {
namespace {

// Unset and empty come out alike, so callers need one test.
std::string Env(const char* aName) {
  const char* v = std::getenv(aName);
  return v ? std::string(v) : std::string();
}

std::string TrimSlashes(std::string aPath) {
  while (aPath.size() > 1 && aPath.back() == '/') aPath.pop_back();
  return aPath;
}

// An empty or unset HOME falls back to the effective user's password entry. found stays null when
// there is no such user; pw_dir points into buffer, so it is copied before buffer goes away.
std::string Home() {
  std::string home = Env("HOME");
  if (home.empty()) {
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
      home = found->pw_dir;
  }
  return TrimSlashes(home);
}

// A base directory: the variable when it holds an absolute path (relative ones are to be ignored),
// else the folder below home.
std::string BaseDir(const char* aVariable, const char* aBelowHome) {
  std::string v = Env(aVariable);
  if (!v.empty() && v[0] == '/') return TrimSlashes(v);
  std::string home = Home();
  return home.empty() ? std::string() : home + "/" + aBelowHome;
}

// The first absolute entry of a colon-separated list, else the fallback.
std::string FirstOfList(const char* aVariable, const char* aFallback) {
  std::string v = Env(aVariable);
  std::size_t start = 0;
  // With "rel:/opt/share/", "rel" is skipped, start moves to 4 and "/opt/share" is returned. An
  // empty list gives one empty entry, after which start is 1 and the loop ends.
  while (start <= v.size()) {
    std::size_t end = v.find(':', start);
    if (end == std::string::npos) end = v.size();
    std::string entry = v.substr(start, end - start);
    if (!entry.empty() && entry[0] == '/') return TrimSlashes(entry);
    start = end + 1;
  }
  return aFallback;
}

// XDG_<name>_DIR from user-dirs.dirs: lines of the form XDG_DESKTOP_DIR="$HOME/Desktop", where the
// value is "$HOME/..." or an absolute path; anything else is ignored.
std::string UserDir(const char* aKey, const char* aBelowHome) {
  std::string home = Home();
  // An empty aBelowHome makes home itself the fallback.
  std::string fallback = home.empty() ? std::string() : (*aBelowHome ? home + "/" + aBelowHome : home);
  std::string config = BaseDir("XDG_CONFIG_HOME", ".config");
  std::string text;
  // A file that is missing, unreadable or larger than 1 MiB counts as no setting.
  if (config.empty() || !ReadWholeFile(config + "/user-dirs.dirs", text, 1 << 20)) return fallback;
  std::string result = fallback;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    line = line.substr(first);
    std::string prefix = std::string(aKey) + "=";
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    std::string value = line.substr(prefix.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
      value.pop_back();
    // Two characters at least, so that a single quote mark is not taken for both ends.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
      // A backslash is dropped and the character after it kept as it is; a lone one at the end
      // stays.
      if (value[i] == '\\' && i + 1 < value.size()) ++i;
      unescaped += value[i];
    }
    // With home "/home/u", "$HOME/Music/" becomes "/home/u/Music". Testing the sixth character
    // keeps "$HOMEX" from matching. The scan goes on after a match, so the last usable line wins.
    if (unescaped.compare(0, 5, "$HOME") == 0 && (unescaped.size() == 5 || unescaped[5] == '/')) {
      if (home.empty()) continue;
      result = TrimSlashes(home + unescaped.substr(5));
    } else if (!unescaped.empty() && unescaped[0] == '/') {
      result = TrimSlashes(unescaped);
    }
  }
  return result;
}

}  // namespace

std::string UserFolder(TUserFolder aFolder) {
  switch (aFolder) {
    case TUserFolder::Home:
      return Home();
    case TUserFolder::Config:
      return BaseDir("XDG_CONFIG_HOME", ".config");
    case TUserFolder::Data:
      return BaseDir("XDG_DATA_HOME", ".local/share");
    case TUserFolder::State:
      return BaseDir("XDG_STATE_HOME", ".local/state");
    case TUserFolder::Cache:
      return BaseDir("XDG_CACHE_HOME", ".cache");
    case TUserFolder::CommonData:
      return FirstOfList("XDG_DATA_DIRS", "/usr/local/share");
    case TUserFolder::CommonConfig:
      return FirstOfList("XDG_CONFIG_DIRS", "/etc/xdg");
    case TUserFolder::Desktop:
      return UserDir("XDG_DESKTOP_DIR", "Desktop");
    case TUserFolder::Documents:
      return UserDir("XDG_DOCUMENTS_DIR", "");
    case TUserFolder::PublicShare:
      return UserDir("XDG_PUBLICSHARE_DIR", "Public");
    case TUserFolder::Music:
      return UserDir("XDG_MUSIC_DIR", "");
    case TUserFolder::Pictures:
      return UserDir("XDG_PICTURES_DIR", "");
    case TUserFolder::Videos:
      return UserDir("XDG_VIDEOS_DIR", "");
    case TUserFolder::Templates:
      return UserDir("XDG_TEMPLATES_DIR", "");
    case TUserFolder::Temp: {
      std::string t = Env("TMPDIR");
      return !t.empty() && t[0] == '/' ? TrimSlashes(t) : std::string("/tmp");
    }
    case TUserFolder::System:
      return "/usr/lib";
    case TUserFolder::SystemConfig:
      return "/etc";
  }
  return {};
}

// Starts with 4096 bytes and doubles on ERANGE. The last try has 2 MiB, since 1 MiB is not above
// the limit and is doubled once more.
std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size())) return buffer.data();
    if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace quillary
