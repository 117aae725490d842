// kwUtils host helpers: the design-time and background flags, the main-thread test with its two
// nesting counters, the message dialog, centring a form, the product's help, the debug log, the
// user name, GUID texts and the code-page test. What is shown goes through the host services of
// platform/os (dialogs, help), which a host replaces and tests fake.
#pragma once

#include <atomic>

#include "platform/base/interface.h"
#include "platform/classes/stringlist.h"
#include "platform/os/dialogs.h"

namespace quillary {

// Set by the designer when it runs inside the development environment; routes help.
extern std::atomic<bool> gbDesignTime;
// Set and read by the report library.
extern std::atomic<bool> gbBackgroundPreviewing;

// The help system of the host application.
class IkwHelpSystem : public IInterface {
 public:
  static constexpr TGUID IID{0x6C1A0F3E, 0x54B2, 0x4D7A, {0x9E, 0x21, 0x0B, 0x8F, 0x3C, 0x55, 0xA4, 0x17}};
  virtual void ShowHelp(const String& aHelpString) = 0;

 protected:
  ~IkwHelpSystem() = default;
};

// Set and used by the host; cleared when the unit shuts down. Not owned.
extern std::atomic<IkwHelpSystem*> gIHelpSystem;

// Begin adds one to its counter; End takes one away while the counter is above 0.
void kwBeginOutlinePreviewing();
void kwEndOutlinePreviewing();
void kwBeginBackgroundPrinting();
void kwEndBackgroundPrinting();
// True while either counter is above 0 (background work acts for the main thread); otherwise
// whether the calling thread is the main thread.
bool kwInMainThread();

// A modal message dialog: the custom type shows the error picture unless a bitmap is given; a
// non-empty caption replaces the type's own. Answers the modal result.
TModalResult kwMessageDlg(const String& aCaption, const String& aMessage, TMsgDlgType aDlgType,
                          TMsgDlgButtons aButtons, HBITMAP aBitmap);
// The position that centres a form of that size on the screen's work area (offsets from the
// area's origin).
void kwFormToScreenCenter(Integer aHeight, Integer aWidth, Integer& aLeft, Integer& aTop);

// Help: the help folder below the development environment's root ("" without one) and the two
// help files in it.
String kwGetHelpFilePath();
String kwGetQuillonHelpFileName();
String kwGetTalvoHelpFileName();
void kwDisplayHelp(const String& aHelpFile);
// At design time the development environment's help; else an HTML help file (".chm") or the
// application's help.
void kwDisplayHelp(Char aKeyListChar, const String& aHelpFile, const String& aKeyword);
void kwDisplayHelp2(Char aKeyListChar, const String& aHelpFile, const String& aKeyword);
void kwDisplayAppHelp(Char aKeyListChar, const String& aHelpFile, const String& aKeyword);
void kwDisplayHtmlHelp(const String& aHelpFile, const String& aKeyword);
// The keyword as the development environment's help takes it: the first ";" removed, then
// "_Object" removed or else the first "_" made ".".
String kwAdjustHelp2Keyword(const String& aKeyword);

// The debug log: every message written since it was made, in $XDG_STATE_HOME/Quillon/debug.txt
// (the folder made private to the user, the file readable by the user alone). The file is
// replaced by a new one on each write, and a symbolic link planted at its name or at the folder's
// is refused: making the log or writing a message raises EFCreateError when the file cannot be
// written.
class TkwDebugLog : public TStringList {
  QUILLARY_CLASS(TkwDebugLog, TStringList)
 public:
  TkwDebugLog();
  void WriteMessage(const String& aMessage);
  static std::string LogFileName();

 private:
  void Save();
};

// Made on the first call; freed when the unit shuts down.
TkwDebugLog* kwDebugLog();
// Does nothing.
void kwDebugMessage(const String& aMessage1, const String& aMessage2, const String& aMessage3, bool aFlag);

// The login name of the effective user; raises EOSError when there is none.
String kwWindowsUserName();
// A new GUID as 36 characters (8-4-4-4-12 hexadecimal digits); empty when none could be made.
String kwCreateGuidString();
// The ANSI code page is one of 932, 936, 949, 950, 1252.
bool kwValidSymbolCodepage();
// Whether the system is Windows NT 5.1 or later: never, here.
bool kwIsWinXP();

void InitializeKwUtilsHost();
void FinalizeKwUtilsHost();

}  // namespace quillary
