// Language resources and string loading.
//
// Every user-visible text is a string resource addressed by number: kwLoadStr(n) asks the
// resource manager for id 43000 + n. The manager first asks the language modules of the current
// language (files holding nothing but translated string tables, named <base name>.<language
// extension>), then the built-in texts of the loaded libraries.
//
// The resource manager is a replaceable service: RegisterResourceManagerClass chooses the class of
// the process-wide instance, which is created on first use.
#pragma once

#include "platform/base/object.h"
#include "platform/base/types.h"
#include "platform/text/format.h"

namespace quillary {

class TStringList;
class TkwResourceManager;

using TkwResourceManagerClass = const MetaClass*;

class TkwResourceManager : public TObject {
  QUILLARY_CLASS(TkwResourceManager, TObject)
 public:
  // Texts read from a language module are cut to this many characters.
  static constexpr Integer MaxModuleTextLength = 1023;

  TkwResourceManager();

  // The text of string id aIdent (absolute); empty when nothing holds it.
  virtual String LoadStr(Integer aIdent);
  // Switches to the language with extension aLanguageExt and loads its modules. True when the
  // extension is "dft" or at least one module loaded; otherwise the previous language, with its
  // modules, stays current.
  virtual bool SetLanguage(const String& aLanguageName, const String& aLanguageExt);

  const String& LanguageExt() const { return FLanguageExt; }
  const String& LanguageName() const { return FLanguageName; }

  // A nil class is ignored, as is one that is no resource manager (EInvalidCast). Otherwise the
  // current instance is freed; the next kwResourceManager creates one of aResourceManagerClass,
  // with the default language and no modules.
  static void RegisterResourceManagerClass(TkwResourceManagerClass aResourceManagerClass);
  // The folder in which language modules are looked for; a trailing delimiter is dropped.
  static void SetModulePath(const String& aFilePath);
  // Registers a module base name (once, ignoring case) and loads its module for the current language.
  static void RegisterFileName(const String& aResFileName);
  // Unloads the module of a registered base name (ignoring case) and removes the name.
  static void UnregisterFileName(const String& aResFileName);

 protected:
  ~TkwResourceManager() override;

  // File name of the module of line aIndex for aLanguageExt, in the module folder when one is set.
  String ModuleFileName(Integer aIndex, const String& aLanguageExt) const;
  // Loads every registered module for the current extension unless they are loaded already.
  void LoadResourceFiles();
  void LoadResourceFile(Integer aIndex);
  void UnloadResourceFile(Integer aIndex);
  void UnloadResourceFiles();

  String FLanguageExt;
  String FLanguageName;
  TStringList* FResourceModules;  // owned; objects are the loaded modules (TResourceModule)
  Integer FResModuleCount = 0;
  bool FResourceFilesLoaded = false;
};

// The process-wide resource manager, created on first call; nil once the unit has shut down.
TkwResourceManager* kwResourceManager();

// The text of kwLoadStr id aIdent (string id 43000 + aIdent); empty after shut-down.
String kwLoadStr(Integer aIdent);
// The text with "..." appended unless it already contains "...".
String kwLoadStrWithEllipses(Integer aIdent);
// The text with its placeholders made positional and filled in order from aArgs; too few
// arguments or a bad directive raise EConvertError.
String kwLoadStrWithParms(Integer aIdent, TVarRecs aArgs);
// Every placeholder tag ("<page>", "<name>", ... sixteen in a fixed order) replaced by "%s";
// tags are matched with their exact letter case.
String kwSetMessageParameters(const String& aMessage);

// Unit start-up and shut-down.
void InitializeKwUtilsLanguage();
void FinalizeKwUtilsLanguage();

}  // namespace quillary
