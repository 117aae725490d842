// kwFileUtils: the file-system services of the product. TkwFileUtils gives the application's and
// the library's file names and folders, the user's and the machine's folders, directory listings,
// text files in UTF-8, component text files and file-name checks; TkwFilePathVariables resolves
// the path tokens ("($LocalAppData)" and its kin) that users write into file names.
//
// Folders are the XDG ones (platform/os/folders.h) and come with '/' delimiters. A name that
// arrives with '\' delimiters is converted where a file is opened. Writes that replace a file go
// through a new file renamed over the old one, so a failed write never loses the old file.
#pragma once

#include "platform/base/object.h"
#include "platform/base/types.h"
#include "platform/os/file_system.h"

namespace quillary {

class TComponent;
class TStream;
class TStrings;
class TkwFileUtils;

using TkwFileUtilsClass = const TkwFileUtils*;

// Special-folder identifiers that GetSpecialFolderPath knows.
inline constexpr Integer CSIDL_PERSONAL = 5;
inline constexpr Integer CSIDL_MYMUSIC = 13;
inline constexpr Integer CSIDL_MYVIDEO = 14;
inline constexpr Integer CSIDL_DESKTOPDIRECTORY = 16;
inline constexpr Integer CSIDL_TEMPLATES = 21;
inline constexpr Integer CSIDL_APPDATA = 26;
inline constexpr Integer CSIDL_LOCAL_APPDATA = 28;
inline constexpr Integer CSIDL_INTERNET_CACHE = 32;
inline constexpr Integer CSIDL_COMMON_APPDATA = 35;
inline constexpr Integer CSIDL_WINDOWS = 36;
inline constexpr Integer CSIDL_SYSTEM = 37;
inline constexpr Integer CSIDL_MYPICTURES = 39;
inline constexpr Integer CSIDL_PROFILE = 40;
inline constexpr Integer CSIDL_COMMON_DOCUMENTS = 46;

// A class-level family: one immutable instance per class; a descendant's instance changes listing
// and parsing for every operation that goes through the slots below.
class TkwFileUtils : public TObject {
  QUILLARY_CLASS(TkwFileUtils, TObject)
 public:
  static TkwFileUtilsClass Instance();

  // Virtual class operations, in slot order.
  virtual void GetFileNamesForDirectory(const String& aDirectory, const String& aFileExtension,
                                        TStrings* aList) const;
  // Adds (the list is not cleared) the names of the entries that match the path and pattern and are
  // not directories, sorted by name.
  virtual void GetFileNamesForDirectory(const String& aPathWithFileSpec, TStrings* aList) const;
  // The entry of exactly that name (links followed); false when there is none.
  virtual bool GetFileSearchRec(const String& aFileName, TSearchRec& aSearchRec) const;
  virtual void GetFolderNamesForDirectory(const String& aDirectory, TStrings* aNameList) const;
  virtual void GetReportNamesForDirectory(const String& aDirectory, const String& aFileExtension,
                                          TStrings* aList) const;
  // '\' delimiters are taken as '/'.
  virtual void ParseDirectoryPath(const String& aDirectoryPath, TStrings* aStrings) const;
  virtual void ParseDirectoryPath(const String& aDirectoryPath, TStrings* aStrings, Char aDelimiter) const;

  // Through GetFileSearchRec: the size's low 32 bits; 0 for a missing file.
  Integer GetFileSize(const String& aFileName) const;

  // An extension without "." gets one; an empty extension removes the extension.
  static String ChangeFileExt(const String& aFileName, const String& aExt);
  static String RemoveFileExtension(const String& aFileName);

  static String GetApplicationFileName();
  static String GetApplicationFilePath();
  static String GetLibraryFileName();
  static String GetLibraryFilePath();
  // There are no short names here: the same folders as the long forms.
  static String GetApplicationShortFilePath();
  static String GetLibraryShortFilePath();

  static String GetDesktopDirectory();
  static String GetCommonAppDataPath();
  static String GetLocalAppDataPath();
  static String GetMyDocumentsPath();
  static String GetPublicDocumentsPath();
  // Empty for an identifier without a folder here.
  static String GetSpecialFolderPath(Integer aCSIDL);

  static String GetCurrentDir();
  static String GetSystemFilePath();
  static String GetWindowsFilePath();
  // With a trailing delimiter.
  static String GetTempFilePath();

  // Raises EQuillaryError for a missing file; names have no short forms here, so an existing name
  // is its own long form.
  static String GetLongFileName(const String& aFileName);

  static void SeparateRootFolderFromPath(const String& aPath, String& aRootFolder, String& aRemainingPath);
  static String GetParentPath(const String& aFileNameOrPath);
  static bool IsFileInUse(const String& aFileName);

  static void StringToFile(const String& aString, const String& aFileName);
  static String StreamToString(TStream* aStream);
  static String FileToString(const String& aFileName);

  // Symbolic links are removed as entries; the tree they point into is left alone.
  static void RemoveDirContents(const String& aDirName);
  static void RemoveDirAndContents(const String& aDirName);

  static void ComponentToFile(TComponent* aComponent, const String& aFileName);
  // The caller owns the result; nil for a missing file; a malformed file raises.
  static TComponent* FileToComponent(const String& aFileName);

  static bool IsValidFileName(const String& aFileName, bool aFullPath);
  static String ValidateFileName(const String& aFileName, bool aFullPath);

 protected:
  TkwFileUtils() = default;
  ~TkwFileUtils() override = default;
};

class TkwFilePathVariables {
 public:
  TkwFilePathVariables() = delete;

  static String Application() { return u"($Application)"; }
  static String MainApplication() { return u"($MainApplication)"; }
  static String LocalAppData() { return u"($LocalAppData)"; }
  static String CommonAppData() { return u"($CommonAppData)"; }
  static String CurrentDir() { return u"($CurrentDir)"; }
  static String Desktop() { return u"($Desktop)"; }
  static String Temp() { return u"($Temp)"; }
  static String System() { return u"($System)"; }
  static String WinSys() { return u"($WinSys)"; }
  static String MyDocuments() { return u"($MyDocuments)"; }
  static String PublicDocuments() { return u"($PublicDocuments)"; }

  // The token occurs in the path, ASCII letters compared without case.
  static bool ContainsVariable(const String& aVariable, const String& aFilePath);
  // The unit's list of the tokens offered to users; callers must not free it.
  static TStrings* CreateList();
  static TStrings* GetList();
  // The first token found (in a fixed order) replaced by its folder, at its first occurrence.
  static String ResolveFilePath(const String& aFilePath);
};

// kwUtils: the temporary folder (with a trailing delimiter), the system folder, and a new empty
// file in aFolder named after up to three characters of aPrefix (empty when none can be made).
String kwGetTempPath();
String kwGetSystemDirectory();
String kwGetTempFileName(const String& aFolder, const String& aPrefix);

void FinalizeKwFileUtils();

}  // namespace quillary
