/*
 * Reads and writes user preferences through an exchangeable storage class. TkwIniStoragePlugIn
 * creates an instance from the selected class and storage name; the new storage then builds its
 * own TCustomIniFile, to which the typed reads and writes are forwarded. The concrete classes
 * differ in the ini object they build, and TkwIniFile also saves to disk. The class list, current
 * class and name are process-wide state behind one mutex. A class must be selected, normally by
 * InitializeKwIniStorage, before the first instance is created.
 */
#include "core/kwIniStorage.h"

#include <mutex>
#include <vector>

#include "core/kwFileUtils.h"
#include "core/kwUtilsHost.h"
#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/classes/streams.h"
#include "platform/classes/stringlist.h"
#include "platform/os/file_system.h"
#include "platform/os/registry.h"

namespace quillary {
namespace {

// Used instead of pure virtual methods, so a descendant that lacks one can still be created and
// fails only when it is called. Being noreturn, it lets value-returning bodies end without a
// return.
[[noreturn]] void RaiseAbstract() {
  throw EAbstractError(String(SysConst::SAbstractError));
}

// Lock guards the other three fields. The class pointers are not owned: StaticClass allocates each
// class reference once and keeps it.
struct PlugIns {
  std::mutex Lock;
  std::vector<TkwIniStorageClass> Classes;
  TkwIniStorageClass Current = nullptr;
  String StorageName;
};

// Built on the first call, which C++ makes thread-safe, so registration also works from static
// initialisers in other units.
PlugIns& ThePlugIns() {
  static PlugIns p;
  return p;
}

}  // namespace

TkwIniStorage* TkwIniStorageMetaClass::Create(const String& aStorageName) const {
  // FCreate is null when IniStorageFactoryOf finds the class abstract in the C++ sense or without
  // a constructor taking a String.
  if (!FCreate) throw EAbstractError(SysConst::SNoCreate, {ClassName()});
  return FCreate(aStorageName);
}

// ---------------------------------------------------------------------------------------------
// TkwIniStorage

String TkwIniStorage::ClassDescription() {
  RaiseAbstract();
}
String TkwIniStorage::DefaultStorageName() {
  RaiseAbstract();
}
void TkwIniStorage::EraseSection(const String&) {
  RaiseAbstract();
}
void TkwIniStorage::UpdateIni() {
  RaiseAbstract();
}
bool TkwIniStorage::ReadBool(const String&, const String&, bool) {
  RaiseAbstract();
}
TDateTime TkwIniStorage::ReadDate(const String&, const String&, TDateTime) {
  RaiseAbstract();
}
TDateTime TkwIniStorage::ReadDateTime(const String&, const String&, TDateTime) {
  RaiseAbstract();
}
double TkwIniStorage::ReadFloat(const String&, const String&, double) {
  RaiseAbstract();
}
Integer TkwIniStorage::ReadInteger(const String&, const String&, Integer) {
  RaiseAbstract();
}
TRect TkwIniStorage::ReadRect(const String&, const String&, const TRect&) {
  RaiseAbstract();
}
String TkwIniStorage::ReadString(const String&, const String&, const String&) {
  RaiseAbstract();
}
TDateTime TkwIniStorage::ReadTime(const String&, const String&, TDateTime) {
  RaiseAbstract();
}
void TkwIniStorage::WriteBool(const String&, const String&, bool) {
  RaiseAbstract();
}
void TkwIniStorage::WriteDate(const String&, const String&, TDateTime) {
  RaiseAbstract();
}
void TkwIniStorage::WriteDateTime(const String&, const String&, TDateTime) {
  RaiseAbstract();
}
void TkwIniStorage::WriteFloat(const String&, const String&, double) {
  RaiseAbstract();
}
void TkwIniStorage::WriteInteger(const String&, const String&, Integer) {
  RaiseAbstract();
}
void TkwIniStorage::WriteRect(const String&, const String&, const TRect&) {
  RaiseAbstract();
}
void TkwIniStorage::WriteString(const String&, const String&, const String&) {
  RaiseAbstract();
}
void TkwIniStorage::WriteTime(const String&, const String&, TDateTime) {
  RaiseAbstract();
}

// ---------------------------------------------------------------------------------------------
// TkwCustomIniFileStorage

void TkwCustomIniFileStorage::AfterConstruction() {
  TkwIniStorage::AfterConstruction();
  // This virtual call has to wait until construction is over: from this class's constructor it
  // would reach the version below, which raises. Reads and writes dereference FCustomIniFile
  // unchecked, so they rely on this step.
  FCustomIniFile.reset(CreateCustomIniFile(FStorageName));
}

TCustomIniFile* TkwCustomIniFileStorage::CreateCustomIniFile(const String&) {
  RaiseAbstract();
}

void TkwCustomIniFileStorage::EraseSection(const String& Section) {
  FCustomIniFile->EraseSection(Section);
}

bool TkwCustomIniFileStorage::ReadBool(const String& Section, const String& Ident, bool Default) {
  return FCustomIniFile->ReadBool(Section, Ident, Default);
}
TDateTime TkwCustomIniFileStorage::ReadDate(const String& Section, const String& Ident, TDateTime Default) {
  return FCustomIniFile->ReadDate(Section, Ident, Default);
}
TDateTime TkwCustomIniFileStorage::ReadDateTime(const String& Section, const String& Ident,
                                                TDateTime Default) {
  return FCustomIniFile->ReadDateTime(Section, Ident, Default);
}
double TkwCustomIniFileStorage::ReadFloat(const String& Section, const String& Ident, double Default) {
  return FCustomIniFile->ReadFloat(Section, Ident, Default);
}
Integer TkwCustomIniFileStorage::ReadInteger(const String& Section, const String& Ident, Integer Default) {
  return FCustomIniFile->ReadInteger(Section, Ident, Default);
}
String TkwCustomIniFileStorage::ReadString(const String& Section, const String& Ident,
                                           const String& Default) {
  return FCustomIniFile->ReadString(Section, Ident, Default);
}
TDateTime TkwCustomIniFileStorage::ReadTime(const String& Section, const String& Ident, TDateTime Default) {
  return FCustomIniFile->ReadTime(Section, Ident, Default);
}

// Each side falls back on its own. With only PosLeft=10 stored, reading Pos with the default (0,
// 0, 100, 50) gives (10, 0, 100, 50).
TRect TkwCustomIniFileStorage::ReadRect(const String& aSection, const String& aName, const TRect& aRect) {
  TRect r;
  r.Left = ReadInteger(aSection, aName + u"Left", aRect.Left);
  r.Top = ReadInteger(aSection, aName + u"Top", aRect.Top);
  r.Right = ReadInteger(aSection, aName + u"Right", aRect.Right);
  r.Bottom = ReadInteger(aSection, aName + u"Bottom", aRect.Bottom);
  return r;
}

// Here and in the writes below, the flag is raised after the forwarded call, so a write that
// throws leaves it unchanged. Writing an equal value still counts as a modification.
void TkwCustomIniFileStorage::WriteBool(const String& Section, const String& Ident, bool Value) {
  FCustomIniFile->WriteBool(Section, Ident, Value);
  FModified = true;
}
void TkwCustomIniFileStorage::WriteDate(const String& Section, const String& Ident, TDateTime Value) {
  FCustomIniFile->WriteDate(Section, Ident, Value);
  FModified = true;
}
void TkwCustomIniFileStorage::WriteDateTime(const String& Section, const String& Ident, TDateTime Value) {
  FCustomIniFile->WriteDateTime(Section, Ident, Value);
  FModified = true;
}
void TkwCustomIniFileStorage::WriteFloat(const String& Section, const String& Ident, double Value) {
  FCustomIniFile->WriteFloat(Section, Ident, Value);
  FModified = true;
}
void TkwCustomIniFileStorage::WriteInteger(const String& Section, const String& Ident, Integer Value) {
  FCustomIniFile->WriteInteger(Section, Ident, Value);
  FModified = true;
}
void TkwCustomIniFileStorage::WriteString(const String& Section, const String& Ident, const String& Value) {
  FCustomIniFile->WriteString(Section, Ident, Value);
  FModified = true;
}
void TkwCustomIniFileStorage::WriteTime(const String& Section, const String& Ident, TDateTime Value) {
  FCustomIniFile->WriteTime(Section, Ident, Value);
  FModified = true;
}

// WriteInteger sets FModified. The key names must match those in ReadRect: (10, 20, 110, 70) under
// Pos becomes PosLeft=10, PosTop=20, PosRight=110 and PosBottom=70.
void TkwCustomIniFileStorage::WriteRect(const String& aSection, const String& aName, const TRect& aRect) {
  WriteInteger(aSection, aName + u"Left", aRect.Left);
  WriteInteger(aSection, aName + u"Top", aRect.Top);
  WriteInteger(aSection, aName + u"Right", aRect.Right);
  WriteInteger(aSection, aName + u"Bottom", aRect.Bottom);
}

// ---------------------------------------------------------------------------------------------
// The three storages

TCustomIniFile* TkwIniFile::CreateCustomIniFile(const String& aStorageName) {
  const String token = TkwFilePathVariables::WinSys();
  String name;
  if (aStorageName.find(token) != String::npos) {
    std::size_t at = UpperCase(aStorageName).find(UpperCase(token));
    name = aStorageName.substr(0, at) + TkwFileUtils::GetWindowsFilePath() +
           aStorageName.substr(at + token.size());
  } else {
    name = TkwFilePathVariables::ResolveFilePath(aStorageName);
  }
  // TMemIniFile keeps changes in memory until UpdateFile is called, which is why this class needs
  // an UpdateIni of its own.
  return NewObject<TMemIniFile>(name);
}

void TkwIniFile::UpdateIni() {
  // The folder has to exist before the file can be created in it; if it cannot be made, the
  // exception leaves before anything is written. FModified stays set after a successful save.
  TCustomIniFile* ini = CustomIniFile();
  std::string folder = ParentFolder(LocalFileName(ini->FileName()));
  if (!ForceDirectories(folder))
    throw EFCreateError(SysConst::SFCreateErrorEx,
                        {ini->FileName(), String(u"The folder cannot be created")});
  ini->UpdateFile();
}

// Saves here rather than in the destructor because the ini object and the overrides are still
// intact. Without a designer, changes are lost unless the caller ran UpdateIni itself.
void TkwIniFile::BeforeDestruction() {
  if (Modified() && kwDesignerPresent()) UpdateIni();
  TkwCustomIniFileStorage::BeforeDestruction();
}

TCustomIniFile* TkwRegistry::CreateCustomIniFile(const String& aStorageName) {
  return NewObject<TRegistryIniFile>(aStorageName);
}

TCustomIniFile* TkwIniNone::CreateCustomIniFile(const String&) {
  return NewObject<TMemIniFile>(String());
}

bool kwDesignerPresent() {
  // Evaluated afresh on each call, so the answer can change when one of these classes is
  // registered later.
  return gbDesignTime.load() || GetClass(u"TkwDesigner") || GetClass(u"TzqClientReportExplorer");
}

// ---------------------------------------------------------------------------------------------
// Plug-ins

void TkwIniStoragePlugIns::Register(TkwIniStorageClass aIniStorageClass) {
  PlugIns& p = ThePlugIns();
  std::lock_guard lock(p.Lock);
  p.Classes.push_back(aIniStorageClass);
}

void TkwIniStoragePlugIns::UnRegister(TkwIniStorageClass aIniStorageClass) {
  PlugIns& p = ThePlugIns();
  std::lock_guard lock(p.Lock);
  for (auto it = p.Classes.begin(); it != p.Classes.end(); ++it)
    if (*it == aIniStorageClass) {
      p.Classes.erase(it);
      return;
    }
}

// Copies the list under the lock and walks the copy without it. ClassDescription or AddObject may
// run code that calls back into these methods, and std::mutex is not recursive, so holding it
// could deadlock.
void TkwIniStoragePlugIns::GetClasses(TStrings* aList) {
  std::vector<TkwIniStorageClass> classes;
  {
    PlugIns& p = ThePlugIns();
    std::lock_guard lock(p.Lock);
    classes = p.Classes;
  }
  for (TkwIniStorageClass c : classes)
    aList->AddObject(c->ClassDescription(),
                     reinterpret_cast<TObject*>(const_cast<TkwIniStorageMetaClass*>(c)));
}

// The pointer is a class reference in disguise, not a real TObject, so cast it back here before
// any use and never free it.
TkwIniStorageClass TkwIniStoragePlugIns::ClassOfObject(TObject* aObject) {
  return reinterpret_cast<TkwIniStorageClass>(aObject);
}

TkwIniStorageClass TkwIniStoragePlugIns::GetClassForIndex(Integer aIndex) {
  PlugIns& p = ThePlugIns();
  std::lock_guard lock(p.Lock);
  // With three classes registered, 0 to 2 are accepted, while -1 and 3 raise.
  if (aIndex < 0 || static_cast<std::size_t>(aIndex) >= p.Classes.size())
    throw EListError(SysConst::SListIndexError, {aIndex});
  return p.Classes[static_cast<std::size_t>(aIndex)];
}

// Searches a copy for the same reason as GetClasses. A registered class needs its own
// ClassDescription, because the one inherited from TkwIniStorage raises during this search.
TkwIniStorageClass TkwIniStoragePlugIns::GetClassForName(const String& aPlugInName) {
  std::vector<TkwIniStorageClass> classes;
  {
    PlugIns& p = ThePlugIns();
    std::lock_guard lock(p.Lock);
    classes = p.Classes;
  }
  for (TkwIniStorageClass c : classes)
    if (AnsiSameText(c->ClassDescription(), aPlugInName)) return c;
  return nullptr;
}

// Leaves StorageName alone, so set both when switching: an ini path left in place would become the
// key name for TkwRegistry.
void TkwIniStoragePlugIn::SetClass(TkwIniStorageClass aIniStorageClass) {
  PlugIns& p = ThePlugIns();
  std::lock_guard lock(p.Lock);
  p.Current = aIniStorageClass;
}

TkwIniStorageClass TkwIniStoragePlugIn::GetStorageClass() {
  PlugIns& p = ThePlugIns();
  std::lock_guard lock(p.Lock);
  return p.Current;
}

void TkwIniStoragePlugIn::SetStorageName(const String& aStorageName) {
  PlugIns& p = ThePlugIns();
  std::lock_guard lock(p.Lock);
  p.StorageName = aStorageName;
}

String TkwIniStoragePlugIn::GetStorageName() {
  PlugIns& p = ThePlugIns();
  std::lock_guard lock(p.Lock);
  return p.StorageName;
}

TkwIniStorage* TkwIniStoragePlugIn::CreateInstance() {
  TkwIniStorageClass c = GetStorageClass();
  if (!c) throw EInvalidOperation(u"No settings storage class is selected");
  return c->Create(GetStorageName());
}

// Registration order fixes the indexes for GetClassForIndex: 0, 1 and 2 if the list was empty.
// Register does not check for duplicates, so a second call would list each class twice.
void InitializeKwIniStorage() {
  TkwIniStoragePlugIn::SetClass(&TkwIniFile::StaticClass());
  TkwIniStoragePlugIn::SetStorageName(TkwIniFile::DefaultStorageName());
  TkwIniStoragePlugIns::Register(&TkwIniFile::StaticClass());
  TkwIniStoragePlugIns::Register(&TkwRegistry::StaticClass());
  TkwIniStoragePlugIns::Register(&TkwIniNone::StaticClass());
}

void FinalizeKwIniStorage() {
  TkwIniStoragePlugIns::UnRegister(&TkwIniFile::StaticClass());
  TkwIniStoragePlugIns::UnRegister(&TkwRegistry::StaticClass());
  TkwIniStoragePlugIns::UnRegister(&TkwIniNone::StaticClass());
  PlugIns& p = ThePlugIns();
  // Taken only after the UnRegister calls, which lock the same mutex themselves. The clear then
  // drops remaining entries, such as other plug-ins or duplicates.
  std::lock_guard lock(p.Lock);
  p.Classes.clear();
  p.StorageName.clear();
}

}  // namespace quillary
