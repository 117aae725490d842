/*
 * Finds user-visible texts by number, asking the loaded language modules first and the built-in
 * resources after them. The free functions reach one shared manager through kwResourceManager,
 * which builds it on demand from the registered class and gives nullptr once the unit is
 * finalized. Each line of FResourceModules pairs a base name with its module or nullptr, and
 * FResModuleCount must equal the number of filled slots. The module folder is kept outside the
 * manager, so it survives a change of manager class.
 */
#include "core/kwUtilsLanguage.h"

#include <string_view>
#include <vector>

#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/classes/stringlist.h"
#include "platform/os/resource_strings.h"

namespace quillary {
namespace {

constexpr Integer kStringIdBase = 43000;
const String kDefaultLanguageExt = u"dft";

// Unit state.
TkwResourceManagerClass gManagerClass = nullptr;  // nullptr: TkwResourceManager
TkwResourceManager* gManager = nullptr;
String gModulePath;
bool gShutDown = false;

TResourceModule* ModuleAt(const TStringList& aList, Integer aIndex) {
  return static_cast<TResourceModule*>(aList.Objects(aIndex));
}

// The search resumes behind the inserted marker, so text already replaced is not scanned again.
void ReplaceAll(String& aText, std::u16string_view aTag) {
  static constexpr std::u16string_view kMarker = u"%s";
  for (std::size_t at = aText.find(aTag); at != String::npos; at = aText.find(aTag, at + kMarker.size()))
    aText.replace(at, aTag.size(), kMarker);
}

}  // namespace

TkwResourceManager::TkwResourceManager()
    : FLanguageExt(kDefaultLanguageExt), FResourceModules(new TStringList()) {}

// Unloading walks the list to free the modules, so it has to come before the list itself is freed.
TkwResourceManager::~TkwResourceManager() {
  UnloadResourceFiles();
  ::quillary::Free(FResourceModules);
}

String TkwResourceManager::LoadStr(Integer aIdent) {
  if (FResModuleCount > 0) {
    for (Integer i = 0; i < FResourceModules->Count(); ++i) {
      const TResourceModule* module = ModuleAt(*FResourceModules, i);
      if (!module) continue;
      String text = module->LoadString(aIdent);
      // An empty text counts as not found: an id without a translation falls through to the next
      // module in the list and at last to the built-in text.
      if (!text.empty()) {
        if (text.size() > static_cast<std::size_t>(MaxModuleTextLength)) text.resize(MaxModuleTextLength);
        return text;
      }
    }
  }
  return LoadResourceString(aIdent);
}

bool TkwResourceManager::SetLanguage(const String& aLanguageName, const String& aLanguageExt) {
  // The loaded flag matters on the first call: the extension starts out as the default, yet the
  // modules still have to be tried once. When nothing needs loading, only the name changes.
  if (aLanguageExt == FLanguageExt && FResourceFilesLoaded) {
    FLanguageName = aLanguageName;
    return FLanguageExt == kDefaultLanguageExt || FResModuleCount > 0;
  }
  // The new language's modules are loaded beside the current ones, so that a language with no
  // modules at all leaves the current one, texts included, in place.
  std::vector<TResourceModule*> modules;
  Integer loaded = 0;
  for (Integer i = 0; i < FResourceModules->Count(); ++i) {
    modules.push_back(LoadResourceModule(ModuleFileName(i, aLanguageExt)));
    if (modules.back()) ++loaded;
  }
  // Leaving here changes nothing: no field has been touched yet and, with a count of 0, there is
  // no new module to free. One module out of three is enough to go on; LoadStr skips the two empty
  // slots.
  if (aLanguageExt != kDefaultLanguageExt && loaded == 0) return false;

  // The old modules must go before the slots are overwritten, since the slots hold the pointers
  // needed to free them.
  UnloadResourceFiles();
  for (Integer i = 0; i < FResourceModules->Count(); ++i) FResourceModules->SetObjects(i, modules[i]);
  FResModuleCount = loaded;
  FResourceFilesLoaded = true;
  FLanguageExt = aLanguageExt;
  FLanguageName = aLanguageName;
  return true;
}

// With folder /opt/lang, base name Base and extension fr the result is /opt/lang/Base.fr; without
// a folder it is Base.fr.
String TkwResourceManager::ModuleFileName(Integer aIndex, const String& aLanguageExt) const {
  String name = FResourceModules->Strings(aIndex) + u"." + aLanguageExt;
  if (!gModulePath.empty()) name = gModulePath + u"/" + name;
  return name;
}

void TkwResourceManager::LoadResourceFiles() {
  if (FResourceFilesLoaded) return;
  UnloadResourceFiles();
  for (Integer i = 0; i < FResourceModules->Count(); ++i) LoadResourceFile(i);
  FResourceFilesLoaded = true;
}

// Unloading first keeps the count right when the slot is already filled. A failed load leaves
// nullptr in the slot but the name registered, so a later switch of language tries it again.
void TkwResourceManager::LoadResourceFile(Integer aIndex) {
  UnloadResourceFile(aIndex);
  TResourceModule* module = LoadResourceModule(ModuleFileName(aIndex, FLanguageExt));
  FResourceModules->SetObjects(aIndex, module);
  if (module) ++FResModuleCount;
}

void TkwResourceManager::UnloadResourceFile(Integer aIndex) {
  TResourceModule* module = ModuleAt(*FResourceModules, aIndex);
  if (!module) return;
  FResourceModules->SetObjects(aIndex, nullptr);
  FreeResourceModule(module);
  --FResModuleCount;
}

void TkwResourceManager::UnloadResourceFiles() {
  for (Integer i = 0; i < FResourceModules->Count(); ++i) UnloadResourceFile(i);
}

void TkwResourceManager::RegisterResourceManagerClass(TkwResourceManagerClass aResourceManagerClass) {
  if (!aResourceManagerClass) return;
  // Checked before anything is stored, because kwResourceManager casts the object it creates
  // without a test of its own.
  if (!aResourceManagerClass->InheritsFrom(TkwResourceManager::StaticClass())) RaiseInvalidCast();
  gManagerClass = aResourceManagerClass;
  FreeAndNil(gManager);
}

void TkwResourceManager::SetModulePath(const String& aFilePath) {
  String path = aFilePath;
  while (path.size() > 1 && (path.back() == u'/' || path.back() == u'\\')) path.pop_back();
  gModulePath = path;  // the root folder keeps its one delimiter
}

void TkwResourceManager::RegisterFileName(const String& aResFileName) {
  TkwResourceManager* manager = kwResourceManager();
  if (!manager || manager->FResourceModules->IndexOf(aResFileName) >= 0) return;
  const Integer index = manager->FResourceModules->Add(aResFileName);
  manager->LoadResourceFile(index);
}

void TkwResourceManager::UnregisterFileName(const String& aResFileName) {
  // Uses gManager directly, so that removing a name does not create a manager.
  if (!gManager) return;
  const Integer index = gManager->FResourceModules->IndexOf(aResFileName);
  if (index < 0) return;
  // The module goes first, as deleting the line drops the slot that points to it.
  gManager->UnloadResourceFile(index);
  gManager->FResourceModules->Delete(index);
}

TkwResourceManager* kwResourceManager() {
  if (gShutDown) return nullptr;
  if (!gManager) {
    const MetaClass& cls = gManagerClass ? *gManagerClass : TkwResourceManager::StaticClass();
    gManager = static_cast<TkwResourceManager*>(cls.Create());
  }
  return gManager;
}

String kwLoadStr(Integer aIdent) {
  TkwResourceManager* manager = kwResourceManager();
  return manager ? manager->LoadStr(aIdent + kStringIdBase) : String();
}

String kwLoadStrWithEllipses(Integer aIdent) {
  String text = kwLoadStr(aIdent);
  if (text.find(u"...") == String::npos) text += u"...";
  return text;
}

// The tags lose their names before formatting, so arguments are matched by position alone: a
// translated text must keep its tags in the order of aArgs.
String kwLoadStrWithParms(Integer aIdent, TVarRecs aArgs) {
  return Format(kwSetMessageParameters(kwLoadStr(aIdent)), aArgs);
}

String kwSetMessageParameters(const String& aMessage) {
  static constexpr std::u16string_view kTags[] = {
      u"<page>",        u"<pagecount>",   u"<documentname>", u"<printername>", u"<columnno>", u"<filename>",
      u"<minbarwidth>", u"<maxbarwidth>", u"<character>",    u"<identifier>",  u"<name>",     u"<count>",
      u"<message>",     u"<length>",      u"<no>",           u"<paramname>"};
  String text = aMessage;
  for (std::u16string_view tag : kTags) ReplaceAll(text, tag);
  return text;
}

void InitializeKwUtilsLanguage() {
  gShutDown = false;
}

void FinalizeKwUtilsLanguage() {
  FreeAndNil(gManager);
  gModulePath.clear();
  gShutDown = true;
}

}  // namespace quillary
