// The user's and the machine's folders, after the XDG base-directory and user-directory rules.
// Every answer is read from the environment ($HOME, XDG_*, TMPDIR) and from
// $XDG_CONFIG_HOME/user-dirs.dirs on each call, so a change of the environment shows at once.
// Answers are local UTF-8 paths without a trailing '/'; empty when no folder can be named.
#pragma once

#include <string>

namespace quillary {

enum class TUserFolder {
  Home,
  Config,        // $XDG_CONFIG_HOME, ~/.config
  Data,          // $XDG_DATA_HOME, ~/.local/share
  State,         // $XDG_STATE_HOME, ~/.local/state
  Cache,         // $XDG_CACHE_HOME, ~/.cache
  CommonData,    // the first of $XDG_DATA_DIRS, /usr/local/share
  CommonConfig,  // the first of $XDG_CONFIG_DIRS, /etc/xdg
  Desktop,       // XDG_DESKTOP_DIR, ~/Desktop
  Documents,     // XDG_DOCUMENTS_DIR, ~
  PublicShare,   // XDG_PUBLICSHARE_DIR, ~/Public
  Music,         // XDG_MUSIC_DIR, ~
  Pictures,      // XDG_PICTURES_DIR, ~
  Videos,        // XDG_VIDEOS_DIR, ~
  Templates,     // XDG_TEMPLATES_DIR, ~
  Temp,          // $TMPDIR, /tmp
  System,        // where the system's shared libraries live
  SystemConfig,  // the machine-wide configuration folder
};

std::string UserFolder(TUserFolder aFolder);

// The process's current directory; empty when it cannot be read.
std::string CurrentDirectory();

}  // namespace quillary
