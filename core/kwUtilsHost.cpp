/*
 * Connects the library to its surroundings: message boxes, help, a debug log and a few system
 * queries. Help requests are routed by gbDesignTime first and then by the help file's extension.
 * Two counters, raised and lowered by Begin and End calls, make kwInMainThread answer true on
 * whatever thread asks. The debug log is created on first use behind a mutex and rewritten to disk
 * with every message; FinalizeKwUtilsHost frees it.
 */
#include "core/kwUtilsHost.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "core/kwDsIntf.h"
#include "core/kwUtilsRegistry.h"
#include "platform/base/strings.h"
#include "platform/os/file_system.h"
#include "platform/os/folders.h"
#include "platform/os/help.h"
#include "platform/os/process.h"
#include "platform/os/screen.h"

namespace quillary {

std::atomic<bool> gbDesignTime{false};
std::atomic<bool> gbBackgroundPreviewing{false};
std::atomic<IkwHelpSystem*> gIHelpSystem{nullptr};

namespace {

std::atomic<Integer> gOutlinePreviewing{0};
std::atomic<Integer> gBackgroundPrinting{0};
bool gIsWinXP = false;

void Decrement(std::atomic<Integer>& aCounter) {
  // Lowers the counter but stops at 0, so a surplus End call cannot cancel a later Begin. A failed
  // exchange reloads v, and the loop then tests the fresh value again.
  Integer v = aCounter.load();
  while (v > 0 && !aCounter.compare_exchange_weak(v, v - 1)) {
  }
}

struct DebugLogHolder {
  std::mutex Lock;
  TkwDebugLog* Log = nullptr;
};

DebugLogHolder& TheDebugLog() {
  static DebugLogHolder h;
  return h;
}

[[noreturn]] void RaiseLogError(const std::string& aPath, const char* aWhy) {
  throw EFCreateError(SysConst::SFCreateErrorEx, {UTF8ToString(aPath), UTF8ToString(aWhy)});
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Counters

void kwBeginOutlinePreviewing() {
  ++gOutlinePreviewing;
}
void kwEndOutlinePreviewing() {
  Decrement(gOutlinePreviewing);
}
void kwBeginBackgroundPrinting() {
  ++gBackgroundPrinting;
}
void kwEndBackgroundPrinting() {
  Decrement(gBackgroundPrinting);
}

bool kwInMainThread() {
  if (gOutlinePreviewing.load() > 0 || gBackgroundPrinting.load() > 0) return true;
  return IsMainThread();
}

// ---------------------------------------------------------------------------------------------
// Dialog and screen

TModalResult kwMessageDlg(const String& aCaption, const String& aMessage, TMsgDlgType aDlgType,
                          TMsgDlgButtons aButtons, HBITMAP aBitmap) {
  TMessageDialogRequest request;
  request.Caption = aCaption;
  request.Message = aMessage;
  // The custom type has no picture of its own.
  request.DlgType = aDlgType == mtCustom ? mtError : aDlgType;
  request.Buttons = aButtons;
  request.Picture = aBitmap;
  // Transparency is asked for only when there is a picture.
  request.PictureTransparent = aBitmap != 0;
  return Dialogs().MessageDialog(request);
}

void kwFormToScreenCenter(Integer aHeight, Integer aWidth, Integer& aLeft, Integer& aTop) {
  TPoint area = Screen().Resolution();
  // A form 800 wide and 600 high on a 1920 x 1080 screen gets left 560 and top 240. A form larger
  // than the screen gets negative positions. Note that the height comes before the width in the
  // parameters.
  aLeft = static_cast<Integer>(area.X / 2.0 - aWidth / 2.0);
  aTop = static_cast<Integer>(area.Y / 2.0 - aHeight / 2.0);
}

// ---------------------------------------------------------------------------------------------
// Help

String kwGetHelpFilePath() {
  String root = kwGetIDEPath();
  // Without an IDE path the folder is empty, and the two functions below then return bare file
  // names.
  return root.empty() ? String() : root + u"/Quillon/Help/";
}

String kwGetQuillonHelpFileName() {
  return kwGetHelpFilePath() + u"Quillon.chm";
}

String kwGetTalvoHelpFileName() {
  return kwGetHelpFilePath() + u"Talvo.chm";
}

void kwDisplayHelp(const String& aHelpFile) {
  kwDisplayHelp(u'\0', aHelpFile, u"");
}

void kwDisplayHelp(Char aKeyListChar, const String& aHelpFile, const String& aKeyword) {
  if (gbDesignTime.load()) {
    kwDisplayHelp2(aKeyListChar, aHelpFile, aKeyword);
    return;
  }
  // Searching for separators along with the dot means a dot in a folder name is not taken for the
  // extension: "/a.chm/readme" finds the slash and goes to the application help.
  std::size_t dot = aHelpFile.find_last_of(u"./\\");
  if (dot != String::npos && aHelpFile[dot] == u'.' && SameText(aHelpFile.substr(dot), u".chm"))
    kwDisplayHtmlHelp(aHelpFile, aKeyword);
  else
    kwDisplayAppHelp(aKeyListChar, aHelpFile, aKeyword);
}

String kwAdjustHelp2Keyword(const String& aKeyword) {
  String keyword = aKeyword;
  std::size_t semi = keyword.find(u';');
  if (semi != String::npos) keyword.erase(semi, 1);
  // "TFoo_Object" becomes "TFoo", and "TFoo_Bar" becomes "TFoo.Bar". Just the first semicolon and
  // the first underscore are touched.
  if (keyword.find(u"_Object") != String::npos) {
    std::size_t at = UpperCase(keyword).find(u"_OBJECT");
    keyword.erase(at, 7);
  } else {
    std::size_t underscore = keyword.find(u'_');
    if (underscore != String::npos) keyword[underscore] = u'.';
  }
  return keyword;
}

void kwDisplayHelp2(Char aKeyListChar, const String& aHelpFile, const String& aKeyword) {
  TkwHelp2::DisplayTopicFromKeyword(kwAdjustHelp2Keyword(aKeyword));
}

void kwDisplayAppHelp(Char aKeyListChar, const String& aHelpFile, const String& aKeyword) {
  bool swap = !gbDesignTime.load();
  String previous = ApplicationHelpFile();
  if (swap) SetApplicationHelpFile(aHelpFile);
  try {
    TAppHelpRequest request;
    // At design time nothing was swapped, so the request carries the application's current help
    // file and aHelpFile has no effect.
    request.HelpFile = ApplicationHelpFile();
    if (!aKeyword.empty()) {
      request.Command = HELP_PARTIALKEY;
      request.Keyword = aKeyword;
    } else {
      request.Command = HELP_FINDER;
    }
    Help().AppHelp(request);
  } catch (...) {
    // The application's own help file has to come back on the failing path as well, before the
    // exception travels on.
    if (swap) SetApplicationHelpFile(previous);
    throw;
  }
  if (swap) SetApplicationHelpFile(previous);
}

void kwDisplayHtmlHelp(const String& aHelpFile, const String& aKeyword) {
  THtmlHelpRequest request;
  request.HelpFile = aHelpFile;
  if (aKeyword.empty()) {
    request.Command = HH_DISPLAY_TOC;
    Help().HtmlHelp(request);
    return;
  }
  request.Command = HH_KEYWORD_LOOKUP;
  request.Link.pszKeywords = aKeyword;
  // Lets the viewer fall back to the index when the keyword has no topic. The second request below
  // opens the index at the keyword in either case.
  request.Link.fIndexOnFail = true;
  Help().HtmlHelp(request);
  THtmlHelpRequest index;
  index.HelpFile = aHelpFile;
  index.Command = HH_DISPLAY_INDEX;
  index.Keyword = aKeyword;
  Help().HtmlHelp(index);
}

// ---------------------------------------------------------------------------------------------
// Debug log

std::string TkwDebugLog::LogFileName() {
  std::string state = UserFolder(TUserFolder::State);
  return state.empty() ? std::string() : state + "/Quillon/debug.txt";
}

TkwDebugLog::TkwDebugLog() {
  // Saving the still empty list replaces the log of an earlier run and brings out an unusable
  // location at once. If it raises, kwDebugLog stores no pointer and the next call tries again.
  Save();
}

void TkwDebugLog::WriteMessage(const String& aMessage) {
  Add(aMessage);
  // The whole list is written again for each message, so the file is complete after every call, at
  // a cost that grows with the log.
  Save();
}

void TkwDebugLog::Save() {
  std::string file = LogFileName();
  if (file.empty()) RaiseLogError("debug.txt", "No folder for the log");
  std::string folder = ParentFolder(file);
  if (!ForceDirectories(ParentFolder(folder))) RaiseLogError(file, std::strerror(errno));
  // The last folder is made separately so that it gets mode 0700; one that already exists is
  // accepted here and examined next.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) RaiseLogError(file, std::strerror(errno));
  struct stat st {};
  // lstat does not follow links, so a link in place of the folder is refused, as is a folder of
  // another user.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    RaiseLogError(file, "The log folder is not a folder of this user");
  // Another's link at the name would make the log write where it points.
  int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  // O_NONBLOCK keeps the open from waiting if a pipe has this name; the type check then refuses
  // it. A missing file is the normal first run and passes.
  if (fd >= 0) {
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular) RaiseLogError(file, "The log file is not a plain file");
  } else if (errno != ENOENT) {
    RaiseLogError(file, errno == ELOOP ? "The log file is a symbolic link" : std::strerror(errno));
  }
  std::string text;
  for (Integer i = 0; i < Count(); ++i) text += UTF8Encode(Strings(i)) + "\n";
  WriteFileReplacing(file, text, 0600, false);
}

TkwDebugLog* kwDebugLog() {
  DebugLogHolder& h = TheDebugLog();
  std::lock_guard lock(h.Lock);
  // The lock covers creation, so two threads cannot make two logs. The object stays owned here,
  // and callers must not free it or use it after FinalizeKwUtilsHost.
  if (!h.Log) h.Log = NewObject<TkwDebugLog>();
  return h.Log;
}

void kwDebugMessage(const String&, const String&, const String&, bool) {}

// ---------------------------------------------------------------------------------------------
// Others

String kwWindowsUserName() {
  return CurrentUserName();
}

String kwCreateGuidString() {
  TGUID guid;
  if (!CreateGuid(guid)) return {};
  String text = GUIDToString(guid);
  // Drops the braces around the text, leaving 36 of 38 characters.
  return text.substr(1, text.size() - 2);
}

bool kwValidSymbolCodepage() {
  switch (GetACP()) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1252:
      return true;
  }
  return false;
}

bool kwIsWinXP() {
  return gIsWinXP;
}

void InitializeKwUtilsHost() {
  gIsWinXP = false;
}

void FinalizeKwUtilsHost() {
  DebugLogHolder& h = TheDebugLog();
  {
    std::lock_guard lock(h.Lock);
    if (h.Log) h.Log->Free();
    // Clearing the pointer under the same lock lets a later kwDebugLog start a new log instead of
    // returning the freed one.
    h.Log = nullptr;
  }
  gIHelpSystem.store(nullptr);
}

}  // namespace quillary
