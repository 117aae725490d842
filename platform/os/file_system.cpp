/*
 * Writes, reads, creates and lists files through POSIX calls. A write goes to a temporary sibling
 * that is synced and then renamed over the target. The queries report failure as false, while the
 * write raises an exception built from the saved errno. Listing sorts the names first, then
 * describes each through the routine that also serves single paths.
 */
#include "platform/os/file_system.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/base/exceptions.h"
#include "platform/base/strings.h"

namespace quillary {
namespace {

[[noreturn]] void RaiseCreateError(const std::string& aPath, int aError) {
  throw EFCreateError(SysConst::SFCreateErrorEx, {UTF8ToString(aPath), UTF8ToString(std::strerror(aError))});
}

// Each byte gives one base-36 character: 40 % 36 = 4 gives '4'. If getrandom falls short, the
// process id mixed with a stack address is used; O_EXCL in the caller catches a clash either way.
std::string RandomSuffix() {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  unsigned char bytes[8];
  if (getrandom(bytes, sizeof bytes, 0) != sizeof bytes) {
    unsigned long v = static_cast<unsigned long>(getpid()) ^ reinterpret_cast<unsigned long>(&bytes);
    std::memcpy(bytes, &v, sizeof bytes < sizeof v ? sizeof bytes : sizeof v);
  }
  std::string s;
  for (unsigned char b : bytes) s += kDigits[b % 36];
  return s;
}

// write may take fewer bytes than offered, so the loop resumes where it stopped. On false, errno
// still holds the cause.
bool WriteAll(int aFd, std::string_view aBytes) {
  const char* p = aBytes.data();
  std::size_t left = aBytes.size();
  while (left > 0) {
    ssize_t n = ::write(aFd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string ParentFolder(const std::string& aPath) {
  std::size_t slash = aPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return aPath.substr(0, slash);
}

void WriteFileReplacing(const std::string& aPath, std::string_view aBytes, unsigned aNewFileMode,
                        bool aKeepMode) {
  std::string folder = ParentFolder(aPath);
  std::string base =
      aPath.substr(aPath.find_last_of('/') == std::string::npos ? 0 : aPath.find_last_of('/') + 1);
  struct stat old {};
  // stat follows links, so for a link to a regular file the mode kept is the target's.
  bool keepMode = aKeepMode && ::stat(aPath.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = folder + "/." + base + "." + RandomSuffix() + ".tmp";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, aNewFileMode);
    // Only a name clash is retried, with a new suffix; another open error raises at once.
    if (fd < 0 && errno != EEXIST) RaiseCreateError(aPath, errno);
  }
  if (fd < 0) RaiseCreateError(aPath, EEXIST);
  int error = 0;
  if (!WriteAll(fd, aBytes)) error = errno;
  // Mode and data are settled before the rename, so the final name does not get a half-written
  // file. Steps are skipped once error is set, except close, which must release the descriptor.
  if (!error && keepMode && ::fchmod(fd, old.st_mode & 07777) != 0) error = errno;
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temp.c_str(), aPath.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temp.c_str());
    RaiseCreateError(aPath, error);
  }
}

bool ReadWholeFile(const std::string& aPath, std::string& aBytes, std::size_t aMaxSize) {
  int fd = ::open(aPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  aBytes.clear();
  char buffer[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    // Checked before appending, so aBytes stays within the limit; exactly aMaxSize bytes are
    // accepted.
    if (aBytes.size() + static_cast<std::size_t>(n) > aMaxSize) {
      ok = false;
      break;
    }
    aBytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!ok) aBytes.clear();
  return ok;
}

bool ForceDirectories(const std::string& aPath) {
  if (aPath.empty()) return false;
  if (IsDirectory(aPath)) return true;
  std::string parent = ParentFolder(aPath);
  // Recursion stops at an existing folder, the root or a bare name. For "a/b/" the parent "a/b" is
  // created first; mkdir then reports EEXIST, which is accepted if a folder is there.
  if (parent != aPath && parent != "." && !ForceDirectories(parent)) return false;
  if (::mkdir(aPath.c_str(), 0777) != 0 && errno != EEXIST) return false;
  return IsDirectory(aPath);
}

bool PathExists(const std::string& aPath) {
  struct stat st {};
  return ::stat(aPath.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& aPath) {
  struct stat st {};
  return ::stat(aPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsSymbolicLink(const std::string& aPath) {
  struct stat st {};
  return ::lstat(aPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace quillary

#include <dirent.h>
#include <fnmatch.h>

#include <algorithm>

namespace quillary {
namespace {

bool Describe(const std::string& aPath, const std::string& aName, TSearchRec& aEntry) {
  struct stat link {
  }, target{};
  if (::lstat(aPath.c_str(), &link) != 0) return false;
  bool isLink = S_ISLNK(link.st_mode);
  // A dangling link keeps its lstat data: size 0, neither faDirectory nor faArchive. A link to a
  // folder starts with 0x10 | 0x400 = 0x410.
  const struct stat& st = isLink && ::stat(aPath.c_str(), &target) == 0 ? target : link;
  aEntry.Name = UTF8ToString(aName);
  aEntry.Size = S_ISREG(st.st_mode) ? static_cast<Int64>(st.st_size) : 0;
  aEntry.Time = static_cast<Int64>(st.st_mtime);
  aEntry.Attr = 0;
  if (S_ISDIR(st.st_mode))
    aEntry.Attr |= faDirectory;
  else if (S_ISREG(st.st_mode))
    aEntry.Attr |= faArchive;
  if (isLink) aEntry.Attr |= faSymLink;
  if (!aName.empty() && aName[0] == '.') aEntry.Attr |= faHidden;
  // Only refused permission counts; a dangling link fails with a different errno and is not
  // marked.
  if (::access(aPath.c_str(), W_OK) != 0 && errno == EACCES) aEntry.Attr |= faReadOnly;
  return true;
}

}  // namespace

bool FindEntries(const std::string& aFolder, const std::string& aPattern, std::vector<TSearchRec>& aEntries) {
  aEntries.clear();
  DIR* dir = ::opendir(aFolder.empty() ? "." : aFolder.c_str());
  if (!dir) return false;
  // fnmatch would demand a dot in the name for "*.*".
  std::string pattern = aPattern == "*.*" ? "*" : aPattern;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_NOESCAPE) == 0) names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  std::string prefix = aFolder.empty() ? std::string() : (aFolder.back() == '/' ? aFolder : aFolder + "/");
  for (const std::string& name : names) {
    TSearchRec rec;
    if (Describe(prefix + name, name, rec)) aEntries.push_back(std::move(rec));
  }
  return true;
}

bool FindEntry(const std::string& aPath, TSearchRec& aEntry) {
  // PathExists follows links, so a dangling link is refused here although FindEntries lists it.
  if (aPath.empty() || !PathExists(aPath)) return false;
  std::string trimmed = aPath;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  // Slashes are trimmed for the name only: "/a/b/" yields "b", and "/" an empty name.
  std::size_t slash = trimmed.find_last_of('/');
  return Describe(aPath, slash == std::string::npos ? trimmed : trimmed.substr(slash + 1), aEntry);
}

}  // namespace quillary
