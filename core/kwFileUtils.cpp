/*
 * Backs the file services with POSIX calls and platform helpers. Names arrive as String,
 * LocalFileName turns them into the byte strings that system calls take, and system paths return
 * through FromLocal. Listing and parsing run through virtual methods whose convenience forms
 * forward to the basic ones, so a descendant that overrides a basic form changes the others too.
 * Token resolution draws on the static folder getters. The token list is mutable state shared by
 * the whole process: it is built on first request under a lock and released by
 * FinalizeKwFileUtils, after which pointers to it must no longer be used.
 */
#include "core/kwFileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "core/kwTypes.h"
#include "platform/base/strings.h"
#include "platform/classes/component.h"
#include "platform/classes/object_text.h"
#include "platform/classes/reader.h"
#include "platform/classes/streams.h"
#include "platform/classes/stringlist.h"
#include "platform/classes/writer.h"
#include "platform/os/folders.h"
#include "platform/os/process.h"

namespace quillary {
namespace {

constexpr Char kPathDelim = u'/';

// Both kinds count, because a String name may still carry '\' until it is converted for the
// system.
bool IsDelimiter(Char c) {
  return c == u'/' || c == u'\\';
}

String FromLocal(const std::string& aPath) {
  return UTF8ToString(aPath);
}

// Adds '/' only when neither delimiter ends the path, so "a\" stays as it is. An empty path
// becomes "/", which is the root and not the current folder.
String WithDelimiter(String aPath) {
  if (aPath.empty() || !IsDelimiter(aPath.back())) aPath += kPathDelim;
  return aPath;
}

// Keeps the last delimiter, so that FolderOf followed by NameOf gives the whole name again:
// "/a/b.txt" splits into "/a/" and "b.txt". A bare name has an empty folder.
String FolderOf(const String& aFileName) {
  std::size_t i = aFileName.find_last_of(u"/\\");
  return i == String::npos ? String() : aFileName.substr(0, i + 1);
}

String NameOf(const String& aFileName) {
  std::size_t i = aFileName.find_last_of(u"/\\");
  return i == String::npos ? aFileName : aFileName.substr(i + 1);
}

String ReplaceBackslashes(String s) {
  for (Char& c : s)
    if (c == u'\\') c = u'/';
  return s;
}

// The absolute form with "." and ".." parts worked out, as the platform's full-path expansion.
String ExpandFileName(const String& aName) {
  std::string path = LocalFileName(aName);
  // A relative name is taken from the current folder, so its result changes when the process
  // changes folder.
  if (path.empty() || path[0] != '/') path = CurrentDirectory() + "/" + path;
  std::vector<std::string> parts;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(pos, end - pos);
    pos = end + 1;
    // Empty parts come from the leading, doubled or trailing '/', and dropping them makes "/a//b/"
    // and "/a/b" the same.
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // At the root there is nothing to drop, so "/../x" becomes "/x". The work is on text alone:
      // "/a/b/../c" gives "/a/c" even when b is a symbolic link to somewhere else.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return FromLocal(out.empty() ? "/" : out);
}

// Removes what the open folder holds, never leaving it through a symbolic link.
void RemoveContentsAt(int aDirFd) {
  // closedir also closes the descriptor that fdopendir took over. Listing through a duplicate
  // keeps aDirFd open for the calls below, and the caller stays the one who closes it.
  int listFd = ::dup(aDirFd);
  if (listFd < 0) return;
  DIR* dir = ::fdopendir(listFd);
  if (!dir) {
    ::close(listFd);
    return;
  }
  // The names are gathered before anything is deleted, since removing entries while readdir is
  // still walking the folder may upset the walk.
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : names) {
    struct stat st {};
    // Without AT_SYMLINK_NOFOLLOW a link to a folder would be reported as a folder. This way it
    // takes the plain unlink branch and only the link goes.
    if (::fstatat(aDirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // Opening relative to aDirFd with O_NOFOLLOW makes this fail if the entry was swapped for a
      // link after the check above. Each level of nesting holds one more descriptor open during
      // the recursion.
      int sub = ::openat(aDirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      // When the subfolder can't be opened, its removal is still tried below, which succeeds only
      // if it is empty.
      if (sub >= 0) {
        RemoveContentsAt(sub);
        ::close(sub);
      }
      ::unlinkat(aDirFd, name.c_str(), AT_REMOVEDIR);
    } else {
      ::unlinkat(aDirFd, name.c_str(), 0);
    }
  }
}

// The folder itself must not be a link either: its contents are only removed when it is a real
// folder.
int OpenRealFolder(const std::string& aPath) {
  return ::open(aPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Takes the text from the current position to the end, not from the start; a caller that wants the
// whole stream must rewind it first.
String ReadAllText(TStream& aStream) {
  Int64 size = aStream.Size() - aStream.Position();
  if (size <= 0) return {};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  Int64 got = 0;
  // Read may deliver fewer bytes than asked for, so it is repeated until all have come or it
  // returns nothing more.
  while (got < size) {
    Int64 n = aStream.Read(bytes.data() + got, size - got);
    if (n <= 0) break;
    got += n;
  }
  // Cuts off the zero bytes left over when the stream ended early, which would otherwise become
  // characters of the result.
  bytes.resize(static_cast<std::size_t>(got));
  return UTF8ToString(bytes);
}

// The token list offered to users.
struct TokenList {
  // Guards the creation and release of List. It does not cover what callers do with the list once
  // they have the pointer.
  std::mutex Lock;
  TStringList* List = nullptr;
};

// A local static is built on first use, so the lock exists however early another unit asks for the
// tokens.
TokenList& Tokens() {
  static TokenList t;
  return t;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TkwFileUtils

TkwFileUtilsClass TkwFileUtils::Instance() {
  static const TkwFileUtils* instance = new TkwFileUtils();  // lives for the whole process
  return instance;
}

void TkwFileUtils::GetFileNamesForDirectory(const String& aDirectory, const String& aFileExtension,
                                            TStrings* aList) const {
  String ext = aFileExtension.empty() ? String(u"*") : aFileExtension;
  GetFileNamesForDirectory(WithDelimiter(aDirectory) + u"*." + ext, aList);
}

void TkwFileUtils::GetFileNamesForDirectory(const String& aPathWithFileSpec, TStrings* aList) const {
  if (!aList) return;
  std::string path = LocalFileName(aPathWithFileSpec);
  std::size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
  std::vector<TSearchRec> entries;
  // A failed listing leaves aList as it was, so the caller can't tell it from a listing without
  // matches.
  if (!FindEntries(folder, pattern, entries)) return;
  for (const TSearchRec& e : entries)
    if (!(e.Attr & faDirectory)) aList->Add(e.Name);
}

bool TkwFileUtils::GetFileSearchRec(const String& aFileName, TSearchRec& aSearchRec) const {
  return FindEntry(LocalFileName(aFileName), aSearchRec);
}

void TkwFileUtils::GetFolderNamesForDirectory(const String& aDirectory, TStrings* aNameList) const {
  if (aDirectory.empty() || !aNameList) return;
  std::vector<TSearchRec> entries;
  if (!FindEntries(LocalFileName(aDirectory), "*.*", entries)) return;
  for (const TSearchRec& e : entries)
    if (e.Attr & faDirectory) aNameList->Add(e.Name);
}

// Lists the files, then cuts the extension out of the lines, ignoring case: "Sales.RTM" with "rtm"
// becomes "Sales". The pass covers the whole list, including lines that were there before the
// call, so pass an empty list if those must stay unchanged.
void TkwFileUtils::GetReportNamesForDirectory(const String& aDirectory, const String& aFileExtension,
                                              TStrings* aList) const {
  if (!aList) return;
  GetFileNamesForDirectory(aDirectory, aFileExtension, aList);
  String suffix = UpperCase(u"." + aFileExtension);
  for (Integer i = 0; i < aList->Count(); ++i) {
    String line = aList->Strings(i);
    // The position found in the upper-case copy is used on the original line, which relies on
    // UpperCase keeping the length.
    std::size_t at = UpperCase(line).find(suffix);
    if (at != String::npos) aList->SetStrings(i, line.erase(at, suffix.size()));
  }
}

void TkwFileUtils::ParseDirectoryPath(const String& aDirectoryPath, TStrings* aStrings) const {
  ParseDirectoryPath(ReplaceBackslashes(aDirectoryPath), aStrings, kPathDelim);
}

void TkwFileUtils::ParseDirectoryPath(const String& aDirectoryPath, TStrings* aStrings,
                                      Char aDelimiter) const {
  if (!aStrings) return;
  aStrings->Clear();
  // Skips one leading delimiter, so that an absolute path doesn't start with an empty line.
  // "/a/b/" gives "a" and "b", while "a//b" gives "a", an empty line and "b".
  std::size_t pos = !aDirectoryPath.empty() && aDirectoryPath[0] == aDelimiter ? 1 : 0;
  for (;;) {
    std::size_t at = aDirectoryPath.find(aDelimiter, pos);
    if (at == String::npos) break;
    aStrings->Add(aDirectoryPath.substr(pos, at - pos));
    pos = at + 1;
  }
  // The last part has no delimiter after it, so the loop leaves it for this line; nothing is added
  // when the path ends in a delimiter.
  if (pos < aDirectoryPath.size()) aStrings->Add(aDirectoryPath.substr(pos));
}

Integer TkwFileUtils::GetFileSize(const String& aFileName) const {
  TSearchRec rec;
  if (!GetFileSearchRec(aFileName, rec)) return 0;
  // A file of 4294967306 bytes (4 GiB and 10) is reported as 10, so the result is no use for
  // comparing very large files.
  return static_cast<Integer>(static_cast<UInt64>(rec.Size) & 0xFFFFFFFFu);
}

String TkwFileUtils::ChangeFileExt(const String& aFileName, const String& aExt) {
  if (aFileName.empty()) return {};
  String ext = aExt;
  // An extension that already has a dot anywhere is used as given; "rtm" becomes ".rtm".
  if (!ext.empty() && ext.find(u'.') == String::npos) ext = u"." + ext;
  // Searching for delimiters along with the dot keeps a dot in a folder name from counting: in
  // "/v1.2/report" the last match is '/', so the extension is appended to the whole name.
  std::size_t dot = aFileName.find_last_of(u"./\\");
  if (dot == String::npos || aFileName[dot] != u'.') return aFileName + ext;
  return aFileName.substr(0, dot) + ext;
}

// Drops the folder as well as the extension, and only the last extension: "/x/report.v2.rtm" gives
// "report.v2".
String TkwFileUtils::RemoveFileExtension(const String& aFileName) {
  return ChangeFileExt(NameOf(aFileName), u"");
}

String TkwFileUtils::GetApplicationFileName() {
  return FromLocal(ExecutableFileName());
}

String TkwFileUtils::GetApplicationFilePath() {
  return FolderOf(GetApplicationFileName());
}

String TkwFileUtils::GetLibraryFileName() {
  // The address of a function in this code identifies the module that contains it. That is the
  // shared library when the code is built into one, and the executable when it is linked in
  // directly.
  std::string name = ModuleFileName(reinterpret_cast<const void*>(&TkwFileUtils::GetLibraryFileName));
  return name.empty() ? String() : FromLocal(name);
}

String TkwFileUtils::GetLibraryFilePath() {
  return FolderOf(GetLibraryFileName());
}

String TkwFileUtils::GetApplicationShortFilePath() {
  return GetApplicationFilePath();
}

String TkwFileUtils::GetLibraryShortFilePath() {
  return GetLibraryFilePath();
}

String TkwFileUtils::GetDesktopDirectory() {
  return GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY);
}
String TkwFileUtils::GetCommonAppDataPath() {
  return GetSpecialFolderPath(CSIDL_COMMON_APPDATA);
}
String TkwFileUtils::GetLocalAppDataPath() {
  return GetSpecialFolderPath(CSIDL_LOCAL_APPDATA);
}
String TkwFileUtils::GetMyDocumentsPath() {
  return GetSpecialFolderPath(CSIDL_PERSONAL);
}
String TkwFileUtils::GetPublicDocumentsPath() {
  return GetSpecialFolderPath(CSIDL_COMMON_DOCUMENTS);
}

// Maps each known identifier to a platform folder. A new CSIDL constant needs its own case here,
// or it falls to the default and yields an empty path.
String TkwFileUtils::GetSpecialFolderPath(Integer aCSIDL) {
  TUserFolder folder;
  switch (aCSIDL) {
    case CSIDL_PERSONAL:
      folder = TUserFolder::Documents;
      break;
    case CSIDL_MYMUSIC:
      folder = TUserFolder::Music;
      break;
    case CSIDL_MYVIDEO:
      folder = TUserFolder::Videos;
      break;
    case CSIDL_DESKTOPDIRECTORY:
      folder = TUserFolder::Desktop;
      break;
    case CSIDL_TEMPLATES:
      folder = TUserFolder::Templates;
      break;
    case CSIDL_APPDATA:
      folder = TUserFolder::Config;
      break;
    case CSIDL_LOCAL_APPDATA:
      folder = TUserFolder::Data;
      break;
    case CSIDL_INTERNET_CACHE:
      folder = TUserFolder::Cache;
      break;
    case CSIDL_COMMON_APPDATA:
      folder = TUserFolder::CommonData;
      break;
    case CSIDL_WINDOWS:
      folder = TUserFolder::SystemConfig;
      break;
    case CSIDL_SYSTEM:
      folder = TUserFolder::System;
      break;
    case CSIDL_MYPICTURES:
      folder = TUserFolder::Pictures;
      break;
    case CSIDL_PROFILE:
      folder = TUserFolder::Home;
      break;
    case CSIDL_COMMON_DOCUMENTS:
      folder = TUserFolder::PublicShare;
      break;
    default:
      return {};
  }
  return FromLocal(UserFolder(folder));
}

String TkwFileUtils::GetCurrentDir() {
  return FromLocal(CurrentDirectory());
}
String TkwFileUtils::GetSystemFilePath() {
  return FromLocal(UserFolder(TUserFolder::System));
}
String TkwFileUtils::GetWindowsFilePath() {
  return FromLocal(UserFolder(TUserFolder::SystemConfig));
}
String TkwFileUtils::GetTempFilePath() {
  return WithDelimiter(FromLocal(UserFolder(TUserFolder::Temp)));
}

String TkwFileUtils::GetLongFileName(const String& aFileName) {
  if (aFileName.empty() || !PathExists(LocalFileName(aFileName)))
    throw EQuillaryError(u"TkwFileUtils.GetLongFileName: File does not exist, " + aFileName);
  return aFileName;
}

// Splits at the first delimiter: "a/b/c" gives "a" and "b/c", and "/a/b" gives an empty root and
// "a/b". Without a delimiter the whole path is the remainder. aRootFolder is written before aPath
// is read for the last time, so the two must not be the same variable.
void TkwFileUtils::SeparateRootFolderFromPath(const String& aPath, String& aRootFolder,
                                              String& aRemainingPath) {
  std::size_t at = aPath.find_first_of(u"/\\");
  if (at == String::npos) {
    aRootFolder.clear();
    aRemainingPath = aPath;
    return;
  }
  aRootFolder = aPath.substr(0, at);
  aRemainingPath = aPath.substr(at + 1);
}

// Appends ".." and lets ExpandFileName work it out, so "/a/b/f.txt" gives "/a/b" without a
// trailing delimiter. Neither the name nor its parent has to exist.
String TkwFileUtils::GetParentPath(const String& aFileNameOrPath) {
  return ExpandFileName(aFileNameOrPath + u"/..");
}

bool TkwFileUtils::IsFileInUse(const String& aFileName) {
  std::string name = LocalFileName(aFileName);
  if (name.empty() || !PathExists(name)) return false;
  int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  // Any failure to open for reading and writing counts as in use, including missing write
  // permission or a name that is a folder.
  if (fd < 0) return true;
  // Another holder of a lock on the file is what "in use" means here.
  bool inUse = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return inUse;
}

void TkwFileUtils::StringToFile(const String& aString, const String& aFileName) {
  // An empty string writes nothing, so an existing file keeps its old text. Failed writes are
  // swallowed below, and the caller gets no sign of either.
  if (aString.empty()) return;
  try {
    WriteFileReplacing(LocalFileName(aFileName), UTF8Encode(aString));
  } catch (...) {
  }
}

// A null stream, a read error and a stream already at its end all give an empty string.
String TkwFileUtils::StreamToString(TStream* aStream) {
  if (!aStream) return {};
  try {
    return ReadAllText(*aStream);
  } catch (...) {
    return {};
  }
}

String TkwFileUtils::FileToString(const String& aFileName) {
  if (aFileName.empty() || !PathExists(LocalFileName(aFileName))) return {};
  try {
    TFileStream file(aFileName, fmOpenRead | fmShareDenyNone);
    return StreamToString(&file);
  } catch (...) {
    return {};
  }
}

void TkwFileUtils::RemoveDirContents(const String& aDirName) {
  int fd = OpenRealFolder(LocalFileName(aDirName));
  if (fd < 0) return;
  RemoveContentsAt(fd);
  ::close(fd);
}

void TkwFileUtils::RemoveDirAndContents(const String& aDirName) {
  // Trailing delimiters must go before the link check, because a path such as "link/" makes the
  // system look at the link's target. A link is then unlinked itself; a real folder is emptied
  // first, since rmdir removes only empty folders.
  std::string name = LocalFileName(aDirName);
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  if (IsSymbolicLink(name)) {
    ::unlink(name.c_str());
    return;
  }
  RemoveDirContents(aDirName);
  ::rmdir(name.c_str());
}

void TkwFileUtils::ComponentToFile(TComponent* aComponent, const String& aFileName) {
  try {
    TMemoryStream binary, text;
    {
      // The inner block ends the writer's life before the stream is read back, so that nothing is
      // still waiting in its buffer.
      TWriter writer(&binary, 4096);
      writer.WriteRootComponent(aComponent);
    }
    // Writing left the position at the end, and the conversion reads from the current position.
    binary.SetPosition(0);
    ObjectBinaryToText(binary, text);
    // The view passed below points into this variable, which must therefore live until the write
    // has finished.
    TBytes bytes = text.Bytes();
    WriteFileReplacing(LocalFileName(aFileName),
                       std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (...) {
  }
}

// Reverses ComponentToFile: text to binary, then binary to a component. Unlike the writing side it
// catches nothing, so conversion and reading errors reach the caller.
TComponent* TkwFileUtils::FileToComponent(const String& aFileName) {
  if (aFileName.empty() || !PathExists(LocalFileName(aFileName))) return nullptr;
  TMemoryStream text, binary;
  text.LoadFromFile(aFileName);
  text.SetPosition(0);
  ObjectTextToBinary(text, binary);
  binary.SetPosition(0);
  TReader reader(&binary, 4096);
  return reader.ReadRootComponent(nullptr);
}

// A full path may contain '/', '\' and ':', a bare name may not. Only characters are checked, not
// length or existence.
bool TkwFileUtils::IsValidFileName(const String& aFileName, bool aFullPath) {
  if (aFileName.empty()) return false;
  std::u16string_view invalid =
      aFullPath ? std::u16string_view(u"\"*<>?|") : std::u16string_view(u"\"*/<>?|:\\");
  return aFileName.find_first_of(invalid) == String::npos;
}

// Replaces exactly the characters that IsValidFileName rejects, so a non-empty result passes that
// check with the same aFullPath. "a:b?.txt" becomes "a_b_.txt", or "a:b_.txt" as a full path.
// Different names can end up equal: "a?" and "a*" both give "a_".
String TkwFileUtils::ValidateFileName(const String& aFileName, bool aFullPath) {
  std::u16string_view invalid =
      aFullPath ? std::u16string_view(u"*?\"<>|") : std::u16string_view(u"/*?\"<>|\\:");
  String out = aFileName;
  for (Char& c : out)
    if (invalid.find(c) != std::u16string_view::npos) c = u'_';
  return out;
}

// ---------------------------------------------------------------------------------------------
// TkwFilePathVariables

bool TkwFilePathVariables::ContainsVariable(const String& aVariable, const String& aFilePath) {
  return UpperCase(aFilePath).find(UpperCase(aVariable)) != String::npos;
}

TStrings* TkwFilePathVariables::CreateList() {
  TokenList& t = Tokens();
  std::lock_guard lock(t.Lock);
  if (!t.List) {
    t.List = new TStringList();
    // MainApplication is not offered here, although ResolveFilePath understands it.
    for (const String& token : {MyDocuments(), PublicDocuments(), Application(), CommonAppData(),
                                CurrentDir(), Desktop(), LocalAppData(), System(), Temp(), WinSys()})
      t.List->Add(token);
  }
  return t.List;
}

TStrings* TkwFilePathVariables::GetList() {
  return CreateList();
}

// The table order decides, not the position in the path: "($Temp)($Desktop)" has its Desktop token
// replaced and keeps "($Temp)". Application stands for the library's folder and MainApplication
// for the executable's. The folder text goes in as the getter returns it, with no delimiter added
// or removed.
String TkwFilePathVariables::ResolveFilePath(const String& aFilePath) {
  struct Token {
    String (*Name)();
    String (*Folder)();
  };
  static const Token kOrder[] = {
      {Application, TkwFileUtils::GetLibraryFilePath},
      {MainApplication, TkwFileUtils::GetApplicationFilePath},
      {LocalAppData, TkwFileUtils::GetLocalAppDataPath},
      {CommonAppData, TkwFileUtils::GetCommonAppDataPath},
      {CurrentDir, TkwFileUtils::GetCurrentDir},
      {Desktop, TkwFileUtils::GetDesktopDirectory},
      {Temp, TkwFileUtils::GetTempFilePath},
      {System, TkwFileUtils::GetSystemFilePath},
      {WinSys, TkwFileUtils::GetSystemFilePath},
      {MyDocuments, TkwFileUtils::GetMyDocumentsPath},
      {PublicDocuments, TkwFileUtils::GetPublicDocumentsPath},
  };
  // Only the search uses the upper-case copy; the result is cut from aFilePath, so the rest of the
  // path keeps its case.
  String upper = UpperCase(aFilePath);
  for (const Token& t : kOrder) {
    String name = t.Name();
    std::size_t at = upper.find(UpperCase(name));
    if (at != String::npos) return aFilePath.substr(0, at) + t.Folder() + aFilePath.substr(at + name.size());
  }
  return aFilePath;
}

// ---------------------------------------------------------------------------------------------
// kwUtils

String kwGetTempPath() {
  return TkwFileUtils::GetTempFilePath();
}

String kwGetSystemDirectory() {
  return TkwFileUtils::GetSystemFilePath();
}

String kwGetTempFileName(const String& aFolder, const String& aPrefix) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string folder = LocalFileName(aFolder);
  if (folder.empty()) folder = ".";
  if (folder.back() != '/') folder += '/';
  std::string prefix = UTF8Encode(aPrefix.substr(0, 3));
  for (int attempt = 0; attempt < 64; ++attempt) {
    unsigned short n = 0;
    // Should the random source fail, the process number plus the attempt still gives a different
    // name on each try.
    if (getrandom(&n, sizeof n, 0) != sizeof n) n = static_cast<unsigned short>(getpid() + attempt);
    std::string name = folder + prefix;
    // Writes the 16-bit number as four hex digits, highest first: 0x1A2F with prefix "rep" gives
    // "rep1A2F.tmp".
    for (int shift = 12; shift >= 0; shift -= 4) name += kHex[(n >> shift) & 15];
    name += ".tmp";
    // O_EXCL makes the check and the creation one step, so two processes can't both get the same
    // name. The file is left in place, readable and writable by its owner only, and the caller has
    // to delete it.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return FromLocal(name);
    }
    // Only a name already taken is worth another number; errors such as a missing folder would
    // repeat on every attempt.
    if (errno != EEXIST) return {};
  }
  return {};
}

// Clearing the pointer makes a second call harmless and lets a later CreateList build a fresh
// list.
void FinalizeKwFileUtils() {
  TokenList& t = Tokens();
  std::lock_guard lock(t.Lock);
  if (t.List) t.List->Free();
  t.List = nullptr;
}

}  // namespace quillary
