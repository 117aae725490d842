// File-system services under the file helpers: whole-file writes that never lose the old file,
// and the small queries the helpers make. Paths here are local UTF-8 paths ('/' separators).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace quillary {

// Replaces the file's contents: the bytes go to a new file in the same folder, which is then
// renamed over the old one, so a failed write leaves the old file as it was. An existing file
// keeps its permission bits unless aKeepMode is false; a new one gets aNewFileMode less the umask.
// A symbolic link at the path is replaced, not followed. Raises EFCreateError when the file cannot
// be written.
void WriteFileReplacing(const std::string& aPath, std::string_view aBytes, unsigned aNewFileMode = 0666,
                        bool aKeepMode = true);

// The whole file; false when it cannot be read or is larger than aMaxSize.
bool ReadWholeFile(const std::string& aPath, std::string& aBytes,
                   std::size_t aMaxSize = std::size_t(1) << 30);

// Creates the folder and every missing parent (mode 0777 less the umask). True when the folder
// exists afterwards.
bool ForceDirectories(const std::string& aPath);

bool PathExists(const std::string& aPath);      // links followed
bool IsDirectory(const std::string& aPath);     // links followed
bool IsSymbolicLink(const std::string& aPath);  // the entry itself

// The folder part of a path, without a trailing '/'; "." for a bare name, "/" for the root.
std::string ParentFolder(const std::string& aPath);

}  // namespace quillary

namespace quillary {

// File attributes of a search record.
inline constexpr Integer faReadOnly = 0x01;
inline constexpr Integer faHidden = 0x02;
inline constexpr Integer faSysFile = 0x04;
inline constexpr Integer faDirectory = 0x10;
inline constexpr Integer faArchive = 0x20;
inline constexpr Integer faSymLink = 0x400;
inline constexpr Integer faAnyFile = 0x1FF;

// What a directory search tells of one entry.
struct TSearchRec {
  String Name;  // the entry's name, without its folder
  Int64 Size = 0;
  Integer Attr = 0;  // fa... flags; a link is described by what it points to, plus faSymLink
  Int64 Time = 0;    // modification time, seconds since 1970
};

// The entries of aFolder (not "." and "..") whose names match aPattern ('*' any run, '?' one
// character; letter case ignored; "*.*" matches every name), sorted by name. False when the
// folder cannot be read.
bool FindEntries(const std::string& aFolder, const std::string& aPattern, std::vector<TSearchRec>& aEntries);
// The entry at the path itself (links followed); false when there is none.
bool FindEntry(const std::string& aPath, TSearchRec& aEntry);

}  // namespace quillary
