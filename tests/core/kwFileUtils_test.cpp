/*
 * Checks the file utilities by running them against real files and comparing names, bytes and
 * folder contents. Tests that touch the disk or the special folders construct a TestHome first and
 * build their paths from its Root() or Home(), so expected values must be computed after it
 * exists. Small helpers write and read raw bytes without going through the code under test. Pure
 * name handling is checked from tables of input and expected output. Later tests pin how failures
 * look: some calls answer an empty string, zero or null, while others throw.
 */
#include "core/kwFileUtils.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/corelib.h"
#include "file_size_limit.h"
#include "test_home.h"

namespace quillary {
namespace {

using testing::FileSizeLimit;
using testing::TestHome;
namespace fs = std::filesystem;

// Binary mode keeps "\r\n" and UTF-8 bytes as they are on disk. A file that can't be opened reads
// as an empty string, so comparing with "" doesn't prove that the file exists.
std::string ReadText(const fs::path& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Parent folders are created first because ofstream doesn't make them. The stream is a temporary,
// so it is flushed and closed at the end of the statement and the next line already sees the
// content.
void WriteText(const fs::path& aPath, const std::string& aText) {
  fs::create_directories(aPath.parent_path());
  std::ofstream(aPath, std::ios::binary) << aText;
}

String S(const fs::path& aPath) {
  return Str(aPath.string());
}

TEST(kwFileUtils, ChangeFileExtAndRemoveFileExtension) {
  struct Case {
    const Char* Name;
    const Char* Ext;
    const Char* Expected;
  };
  // The extension may come with or without its dot, and an empty one removes the dot too. Only a
  // dot in the last path part counts: "/r.d/Sales" gains ".txt" and the folder keeps ".d". With
  // several dots the last one is replaced, so "a.b.c" becomes "a.b.x". An empty name stays empty
  // instead of turning into ".txt".
  const Case cases[] = {
      {u"/r/Sales.rtm", u"txt", u"/r/Sales.txt"},
      {u"/r/Sales.rtm", u".txt", u"/r/Sales.txt"},
      {u"", u"txt", u""},
      {u"/r/Sales.rtm", u"", u"/r/Sales"},
      {u"/r.d/Sales", u"txt", u"/r.d/Sales.txt"},
      {u"a.b.c", u"x", u"a.b.x"},
  };
  for (const Case& c : cases) EXPECT_EQ(TkwFileUtils::ChangeFileExt(c.Name, c.Ext), c.Expected);
  // The folder is dropped along with the extension, whichever of the two delimiters the path uses.
  EXPECT_EQ(TkwFileUtils::RemoveFileExtension(u"/reports/Sales.rtm"), u"Sales");
  EXPECT_EQ(TkwFileUtils::RemoveFileExtension(u"C:\\reports\\Sales.rtm"), u"Sales");
}

TEST(kwFileUtils, ParseAndSeparatePaths) {
  TStringList lines;
  auto utils = TkwFileUtils::Instance();
  utils->ParseDirectoryPath(u"\\a\\b\\c", &lines, u'\\');
  EXPECT_EQ(lines.CommaText(), u"a,b,c");
  // The list still holds a, b and c from the call before, so a count of 3 shows that it is
  // replaced and not appended to. The doubled delimiter yields an empty entry in the middle, while
  // the trailing one adds nothing.
  utils->ParseDirectoryPath(u"a\\\\b\\", &lines, u'\\');
  EXPECT_EQ(lines.Count(), 3);
  EXPECT_EQ(lines.Strings(1), u"");
  // Without a delimiter argument both '/' and '\' split the path.
  utils->ParseDirectoryPath(u"/usr\\lib/x", &lines);
  EXPECT_EQ(lines.CommaText(), u"usr,lib,x");

  String root, rest;
  TkwFileUtils::SeparateRootFolderFromPath(u"one\\two\\three", root, rest);
  EXPECT_EQ(root, u"one");
  EXPECT_EQ(rest, u"two\\three");
  // With no delimiter the whole text goes to rest, and root is cleared of the "one" left by the
  // previous call.
  TkwFileUtils::SeparateRootFolderFromPath(u"plain", root, rest);
  EXPECT_EQ(root, u"");
  EXPECT_EQ(rest, u"plain");
  // The "." part is folded away before the last name is cut, so the answer isn't "/a/b/.". The
  // root folder is its own parent, so a loop climbing upwards must stop when the path no longer
  // changes.
  EXPECT_EQ(TkwFileUtils::GetParentPath(u"/a/b/./c.txt"), u"/a/b");
  EXPECT_EQ(TkwFileUtils::GetParentPath(u"/"), u"/");
}

TEST(kwFileUtils, FileNameChecks) {
  struct Case {
    const Char* Name;
    bool FullPath;
    bool Valid;
    const Char* Validated;
  };
  // With FullPath set, ':' and the path delimiters are allowed; without it they are invalid like
  // '?' and '*'. Replacement is one underscore for one character, so "c:\r" becomes "c__r" and the
  // length never changes in these rows. An empty name is invalid, yet validating it gives back an
  // empty name, so a caller can't assume that a validated name is usable.
  const Case cases[] = {
      {u"a:b", false, false, u"a_b"},
      {u"a:b", true, true, u"a:b"},
      {u"dir/x?.txt", true, false, u"dir/x_.txt"},
      {u"dir/x*.txt", false, false, u"dir_x_.txt"},
      {u"c:\\r\\s.rtm", false, false, u"c__r_s.rtm"},
      {u"", false, false, u""},
      // Whole characters: U+013F has low byte 0x3F ('?') and is a valid character.
      {u"\u013Fvery\u227Cgood", false, true, u"\u013Fvery\u227Cgood"},
      {u"q\"<>|", true, false, u"q____"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TkwFileUtils::IsValidFileName(c.Name, c.FullPath), c.Valid) << UTF8Encode(c.Name);
    EXPECT_EQ(TkwFileUtils::ValidateFileName(c.Name, c.FullPath), c.Validated) << UTF8Encode(c.Name);
  }
}

TEST(kwFileUtils, SpecialFoldersFollowXdg) {
  TestHome home;
  String h = S(home.Home());
  // Only the documents folder gets an entry, and its $HOME is expanded. Desktop and Public have
  // none here and fall back to their usual names under the home folder.
  WriteText(home.Home() / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(TkwFileUtils::GetLocalAppDataPath(), h + u"/.local/share");
  EXPECT_EQ(TkwFileUtils::GetCommonAppDataPath(), S(home.Root() / "usr/share"));
  EXPECT_EQ(TkwFileUtils::GetDesktopDirectory(), h + u"/Desktop");
  EXPECT_EQ(TkwFileUtils::GetMyDocumentsPath(), h + u"/Dokumente");
  EXPECT_EQ(TkwFileUtils::GetPublicDocumentsPath(), h + u"/Public");
  // The temp path ends with a delimiter, unlike the folder paths above, so callers append a file
  // name to it directly.
  EXPECT_EQ(TkwFileUtils::GetTempFilePath(), S(home.Root() / "tmp") + u"/");
  EXPECT_EQ(kwGetTempPath(), TkwFileUtils::GetTempFilePath());
  // An unknown folder number answers an empty string and doesn't throw.
  EXPECT_EQ(TkwFileUtils::GetSpecialFolderPath(9999), u"");
  EXPECT_EQ(kwGetSystemDirectory(), TkwFileUtils::GetSystemFilePath());
  // Read on each call.
  home.Set("XDG_DATA_HOME", home.Root() / "elsewhere");
  EXPECT_EQ(TkwFileUtils::GetLocalAppDataPath(), S(home.Root() / "elsewhere"));
}

TEST(kwFileUtils, ApplicationAndLibraryNames) {
  String app = TkwFileUtils::GetApplicationFileName();
  EXPECT_TRUE(app.ends_with(u"/test_core")) << UTF8Encode(app);
  // 9 is the length of "test_core", so the expected path keeps its trailing '/'. Renaming the test
  // program means changing the suffix above and this number together.
  EXPECT_EQ(TkwFileUtils::GetApplicationFilePath(), app.substr(0, app.size() - 9));
  String lib = TkwFileUtils::GetLibraryFileName();
  // The library name is that of the shared object, not of the running program, which is why the
  // two calls differ here.
  EXPECT_TRUE(lib.ends_with(u"/libcorelib.so")) << UTF8Encode(lib);
  EXPECT_TRUE(TkwFileUtils::GetLibraryFilePath().ends_with(u"/"));
  EXPECT_EQ(TkwFileUtils::GetLibraryShortFilePath(), TkwFileUtils::GetLibraryFilePath());
  EXPECT_EQ(TkwFileUtils::GetLongFileName(lib), lib);
  try {
    TkwFileUtils::GetLongFileName(u"/no/such/file");
    // Reached only when the call above didn't throw. A try block is used in place of EXPECT_THROW
    // because the message text is checked as well.
    ADD_FAILURE();
  } catch (const EQuillaryError& e) {
    EXPECT_EQ(e.Message(), u"TkwFileUtils.GetLongFileName: File does not exist, /no/such/file");
  }
}

TEST(kwFilePathVariables, ResolvesTheFirstTokenInOrder) {
  TestHome home;
  String data = TkwFileUtils::GetLocalAppDataPath();
  String temp = TkwFileUtils::GetTempFilePath();
  String desktop = TkwFileUtils::GetDesktopDirectory();
  struct Case {
    String Path;
    String Expected;
  };
  // One token is replaced per call, and the order of the variable list decides which, not the
  // position in the text. In "($Temp)x($Desktop)y" ($Desktop) comes earlier in the list, so
  // ($Temp) stays as it is. Token case is ignored and unknown tokens pass through. Delimiters
  // aren't merged: "($Temp)\a" gives the temp path with its own '/' followed by "\a".
  const Case cases[] = {
      {u"($localappdata)\\Quillon\\Quillon.ini", data + u"\\Quillon\\Quillon.ini"},
      {u"($Temp)x($Desktop)y", u"($Temp)x" + desktop + u"y"},
      {u"($Temp)\\a", temp + u"\\a"},
      {u"($WinSys)", TkwFileUtils::GetSystemFilePath()},
      {u"($System)", TkwFileUtils::GetSystemFilePath()},
      {u"($MainApplication)", TkwFileUtils::GetApplicationFilePath()},
      {u"($Application)", TkwFileUtils::GetLibraryFilePath()},
      {u"($CurrentDir)/r", TkwFileUtils::GetCurrentDir() + u"/r"},
      {u"/plain/path", u"/plain/path"},
      {u"($Unknown)", u"($Unknown)"},
  };
  for (const Case& c : cases) EXPECT_EQ(TkwFilePathVariables::ResolveFilePath(c.Path), c.Expected);
  EXPECT_TRUE(TkwFilePathVariables::ContainsVariable(u"($TEMP)", u"a($temp)b"));
  TStrings* list = TkwFilePathVariables::GetList();
  // Both calls hand out the same list object, so a change made through one pointer is seen through
  // the other.
  EXPECT_EQ(list, TkwFilePathVariables::CreateList());
  EXPECT_EQ(list->CommaText(),
            u"($MyDocuments),($PublicDocuments),($Application),($CommonAppData),($CurrentDir),($Desktop),"
            u"($LocalAppData),($System),($Temp),($WinSys)");
}

TEST(kwFileUtils, ListingsNeverHoldFoldersOrTheOtherKind) {
  TestHome home;
  fs::path dir = home.Root() / "reports";
  WriteText(dir / "Sales.rtm", "x");
  WriteText(dir / "Stock.RTM", "xyz");
  WriteText(dir / "notes.txt", "");
  // A folder whose name ends in the wanted extension: it must appear in the folder listing and
  // stay out of the file listings.
  fs::create_directories(dir / "Archive.rtm");
  auto utils = TkwFileUtils::Instance();
  TStringList names;
  // An entry present beforehand shows that the listing appends, which is why the list is cleared
  // between the later calls.
  names.Add(u"kept");
  // The extension is compared ignoring case, so Stock.RTM matches "rtm" and keeps its own
  // spelling.
  utils->GetFileNamesForDirectory(S(dir), u"rtm", &names);
  EXPECT_EQ(names.CommaText(), u"kept,Sales.rtm,Stock.RTM");
  names.Clear();
  utils->GetReportNamesForDirectory(S(dir) + u"/", u"rtm", &names);
  EXPECT_EQ(names.CommaText(), u"Sales,Stock");
  names.Clear();
  // An empty extension lists the files of all kinds: the two reports and notes.txt, but not the
  // folder.
  utils->GetFileNamesForDirectory(S(dir), u"", &names);
  EXPECT_EQ(names.Count(), 3);
  names.Clear();
  utils->GetFolderNamesForDirectory(S(dir), &names);
  EXPECT_EQ(names.CommaText(), u"Archive.rtm");
  // An empty path adds nothing, so the count stays at the one folder found before.
  utils->GetFolderNamesForDirectory(u"", &names);
  EXPECT_EQ(names.Count(), 1);
  EXPECT_EQ(utils->GetFileSize(S(dir / "Stock.RTM")), 3);
  // A missing file answers 0, the same as an empty one, so the size can't serve as a test for
  // existence.
  EXPECT_EQ(utils->GetFileSize(S(dir / "missing")), 0);
}

// A descendant changes what the operations that go through the slots see.
class TUpperFileUtils : public TkwFileUtils {
  QUILLARY_CLASS(TUpperFileUtils, TkwFileUtils)
 public:
  bool GetFileSearchRec(const String& aFileName, TSearchRec& aSearchRec) const override {
    aSearchRec = TSearchRec{};
    // This is 2^32 + 7. GetFileSize is expected to answer 7, the low 32 bits, which also proves
    // that the size came from this override and not from the disk.
    aSearchRec.Size = 0x1'0000'0007;
    return true;
  }
  void GetFileNamesForDirectory(const String& aPathWithFileSpec, TStrings* aList) const override {
    aList->Add(u"A.rtm");
  }
};

TEST(kwFileUtils, OperationsGoThroughTheSlots) {
  TOwned<TUpperFileUtils> utils(NewObject<TUpperFileUtils>());
  EXPECT_EQ(utils->GetFileSize(u"/anything"), 7);
  TStringList names;
  // The path doesn't matter because the override ignores it and adds "A.rtm". The result "A" shows
  // that report names are made by calling the virtual file listing and then removing the
  // extension.
  utils->GetReportNamesForDirectory(u"/x", u"RTM", &names);
  EXPECT_EQ(names.CommaText(), u"A");
}

TEST(kwFileUtils, TextFiles) {
  TestHome home;
  fs::path file = home.Root() / "t.txt";
  TkwFileUtils::StringToFile(u"Grüße\r\n€", S(file));
  // The text is stored as UTF-8 without a byte order mark and with its line ends unchanged. The
  // literal is split before the 'e' because that is a hex digit and would otherwise be read as
  // part of the \x9F escape.
  EXPECT_EQ(ReadText(file),
            "Gr\xC3\xBC\xC3\x9F"
            "e\r\n\xE2\x82\xAC");
  EXPECT_EQ(TkwFileUtils::FileToString(S(file)), u"Grüße\r\n€");
  // Writing an empty string leaves the file alone, so this call can't be used to empty a file.
  TkwFileUtils::StringToFile(u"", S(file));
  EXPECT_EQ(ReadText(file),
            "Gr\xC3\xBC\xC3\x9F"
            "e\r\n\xE2\x82\xAC");
  EXPECT_EQ(TkwFileUtils::FileToString(S(home.Root() / "none")), u"");
  // A name with '\' delimiters is taken as a path.
  TkwFileUtils::StringToFile(u"b", S(home.Root()) + u"\\back.txt");
  EXPECT_EQ(ReadText(home.Root() / "back.txt"), "b");

  TMemoryStream stream;
  stream.WriteBuffer("abcdef", 6);
  // Reading starts at the current position and not at the beginning: position 2 of "abcdef" leaves
  // "cdef".
  stream.SetPosition(2);
  EXPECT_EQ(TkwFileUtils::StreamToString(&stream), u"cdef");
  EXPECT_EQ(TkwFileUtils::StreamToString(nullptr), u"");
}

TEST(kwFileUtils, AFailedWriteKeepsTheOldFile) {
  TestHome home;
  fs::path file = home.Root() / "keep/t.txt";
  WriteText(file, "old");
  {
    // The limit is too small for the new text, so the write fails part way. StringToFile doesn't
    // throw, and the old content must survive. The block lifts the limit before the file is read
    // back.
    FileSizeLimit limit(1);
    TkwFileUtils::StringToFile(u"replacement", S(file));
  }
  EXPECT_EQ(ReadText(file), "old");
  // Root isn't held back by permission bits, so this part would prove nothing when run as root.
  // Mode 0500 forbids creating files in the folder although the old file itself stays writable; an
  // unchanged file therefore shows that the new text isn't written in place.
  if (::geteuid() != 0) {
    ::chmod(file.parent_path().c_str(), 0500);
    TkwFileUtils::StringToFile(u"replacement", S(file));
    ::chmod(file.parent_path().c_str(), 0700);
    EXPECT_EQ(ReadText(file), "old");
  }
}

TEST(kwFileUtils, RemovingATreeLeavesLinkedFoldersAlone) {
  TestHome home;
  fs::path outside = home.Root() / "outside";
  WriteText(outside / "precious.txt", "keep");
  fs::path tree = home.Root() / "tree";
  WriteText(tree / "a.txt", "x");
  WriteText(tree / "sub/b.txt", "x");
  // Links to the outside folder sit at two depths, next to a link to a file. Removal must delete
  // the links themselves; following one would destroy precious.txt.
  fs::create_directory_symlink(outside, tree / "link");
  fs::create_directory_symlink(outside, tree / "sub/link2");
  fs::create_symlink(outside / "precious.txt", tree / "filelink");
  TkwFileUtils::RemoveDirContents(S(tree));
  EXPECT_TRUE(fs::exists(tree));
  EXPECT_TRUE(fs::is_empty(tree));
  EXPECT_EQ(ReadText(outside / "precious.txt"), "keep");

  fs::create_directory_symlink(outside, home.Root() / "toplink");
  TkwFileUtils::RemoveDirAndContents(S(home.Root() / "toplink"));
  // symlink_status looks at the link itself. Plain exists() follows it, and would also answer
  // false for a link left behind with its target gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(home.Root() / "toplink")));
  EXPECT_EQ(ReadText(outside / "precious.txt"), "keep");
  TkwFileUtils::RemoveDirAndContents(S(tree));
  EXPECT_FALSE(fs::exists(tree));
}

TEST(kwFileUtils, FileInUse) {
  TestHome home;
  fs::path file = home.Root() / "busy.txt";
  EXPECT_FALSE(TkwFileUtils::IsFileInUse(S(file)));
  WriteText(file, "x");
  EXPECT_FALSE(TkwFileUtils::IsFileInUse(S(file)));
  int fd = ::open(file.c_str(), O_RDONLY);
  // flock locks belong to the open file and not to the process, so a second open of the same file
  // in this test meets the lock. A shared lock is already enough to count as in use, and closing
  // the descriptor releases it.
  ASSERT_EQ(::flock(fd, LOCK_SH), 0);
  EXPECT_TRUE(TkwFileUtils::IsFileInUse(S(file)));
  ::close(fd);
  EXPECT_FALSE(TkwFileUtils::IsFileInUse(S(file)));
}

TEST(kwFileUtils, ComponentsToAndFromTextFiles) {
  TestHome home;
  fs::path file = home.Root() / "c.txt";
  EXPECT_EQ(TkwFileUtils::FileToComponent(S(file)), nullptr);
  // The text file names the component's class, so the class has to be registered before it can be
  // read back. It is unregistered at the end because the registration outlives this test.
  RegisterClass(TComponent::StaticClass());
  TOwned<TComponent> c(NewObject<TComponent>(nullptr));
  c->SetName(u"Saved1");
  c->SetTag(42);
  TkwFileUtils::ComponentToFile(c.get(), S(file));
  EXPECT_TRUE(ReadText(file).starts_with("object Saved1: TComponent")) << ReadText(file);
  TOwned<TComponent> back(TkwFileUtils::FileToComponent(S(file)));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Name(), u"Saved1");
  EXPECT_EQ(back->Tag(), 42);

  // A property without a value is a syntax error and throws, whereas a file that doesn't exist
  // gives a null component.
  WriteText(file, "object X: TComponent\n  Tag = \n");
  EXPECT_THROW(TkwFileUtils::FileToComponent(S(file)), Exception);
  UnRegisterClass(TComponent::StaticClass());
}

TEST(kwGetTempFileName, MakesANewEmptyFile) {
  TestHome home;
  String a = kwGetTempFileName(S(home.Root()), u"quillon");
  String b = kwGetTempFileName(S(home.Root()), u"q");
  EXPECT_NE(a, b);
  // The prefix is cut to three characters, "quillon" to "qui". The file is created along with the
  // name, and a folder that doesn't exist gives an empty name.
  EXPECT_TRUE(a.starts_with(S(home.Root()) + u"/qui")) << UTF8Encode(a);
  EXPECT_TRUE(a.ends_with(u".tmp"));
  EXPECT_TRUE(fs::exists(UTF8Encode(a)));
  EXPECT_EQ(fs::file_size(UTF8Encode(a)), 0u);
  EXPECT_EQ(kwGetTempFileName(S(home.Root() / "missing"), u"x"), u"");
}

}  // namespace
}  // namespace quillary
