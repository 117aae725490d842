// kwIniStorage: where the designer layer keeps user preferences without knowing where they live.
// TkwIniStorage is the abstract storage of sections and typed keys; TkwIniFile keeps them in an
// ini file (the default), TkwRegistry in the current user's registry, TkwIniNone in memory only.
// TkwIniStoragePlugIns lists the storage classes; TkwIniStoragePlugIn holds the class and the
// storage name with which every caller gets a fresh storage, which the caller frees.
//
// A storage class reference (TkwIniStorageClass) carries the class-level operations: the virtual
// constructor Create(aStorageName), ClassDescription and DefaultStorageName.
#pragma once

#include "platform/base/object.h"
#include "platform/base/types.h"
#include "platform/classes/inifiles.h"

namespace quillary {

class TStrings;
class TkwIniStorage;

class TkwIniStorageMetaClass : public MetaClass {
 public:
  using CreateProc = TkwIniStorage* (*)(const String& aStorageName);
  using TextProc = String (*)();
  TkwIniStorageMetaClass(String aName, const MetaClass* aParent, CreateProc aCreate, TextProc aDescription,
                         TextProc aDefaultStorageName)
      : MetaClass(std::move(aName), aParent, nullptr),
        FCreate(aCreate),
        FDescription(aDescription),
        FDefaultStorageName(aDefaultStorageName) {}

  using MetaClass::Create;
  // A new storage the caller frees; raises EAbstractError for an abstract class.
  TkwIniStorage* Create(const String& aStorageName) const;
  String ClassDescription() const { return FDescription(); }
  String DefaultStorageName() const { return FDefaultStorageName(); }

 private:
  CreateProc FCreate;
  TextProc FDescription;
  TextProc FDefaultStorageName;
};

using TkwIniStorageClass = const TkwIniStorageMetaClass*;

namespace detail {
template <class T>
TkwIniStorageMetaClass::CreateProc IniStorageFactoryOf() {
  if constexpr (!std::is_abstract_v<T> && requires(const String& s) { new T(s); })
    return [](const String& aStorageName) -> TkwIniStorage* { return NewObject<T>(aStorageName); };
  else
    return nullptr;
}
}  // namespace detail

// Declares the class reference of a storage class. The class's static ClassDescription and
// DefaultStorageName (its own or inherited) are its class-level operations.
#define QUILLARY_INI_STORAGE_CLASS(Self, Parent)                                            \
 public:                                                                                    \
  using inherited = Parent;                                                                 \
  static const ::quillary::TkwIniStorageMetaClass& StaticClass() {                          \
    static const auto& meta = *new ::quillary::TkwIniStorageMetaClass(                      \
        u"" #Self, &Parent::StaticClass(), ::quillary::detail::IniStorageFactoryOf<Self>(), \
        &Self::ClassDescription, &Self::DefaultStorageName);                                \
    return meta;                                                                            \
  }                                                                                         \
  const ::quillary::TkwIniStorageMetaClass& ClassType() const override {                    \
    return StaticClass();                                                                   \
  }                                                                                         \
                                                                                            \
 public:

class TkwIniStorage : public TObject {
  QUILLARY_INI_STORAGE_CLASS(TkwIniStorage, TObject)
 public:
  // The base does nothing with the name.
  explicit TkwIniStorage(const String& aStorageName) {}

  // Abstract here: they raise EAbstractError.
  static String ClassDescription();
  static String DefaultStorageName();

  // Abstract here: each raises EAbstractError unless a descendant overrides it.
  virtual void EraseSection(const String& Section);
  virtual void UpdateIni();
  virtual bool ReadBool(const String& Section, const String& Ident, bool Default);
  virtual TDateTime ReadDate(const String& Section, const String& Ident, TDateTime Default);
  virtual TDateTime ReadDateTime(const String& Section, const String& Ident, TDateTime Default);
  virtual double ReadFloat(const String& Section, const String& Ident, double Default);
  virtual Integer ReadInteger(const String& Section, const String& Ident, Integer Default);
  virtual TRect ReadRect(const String& aSection, const String& aName, const TRect& aRect);
  virtual String ReadString(const String& Section, const String& Ident, const String& Default);
  virtual TDateTime ReadTime(const String& Section, const String& Ident, TDateTime Default);
  virtual void WriteBool(const String& Section, const String& Ident, bool Value);
  virtual void WriteDate(const String& Section, const String& Ident, TDateTime Value);
  virtual void WriteDateTime(const String& Section, const String& Ident, TDateTime Value);
  virtual void WriteFloat(const String& Section, const String& Ident, double Value);
  virtual void WriteInteger(const String& Section, const String& Ident, Integer Value);
  virtual void WriteRect(const String& aSection, const String& aName, const TRect& aRect);
  virtual void WriteString(const String& Section, const String& Ident, const String& Value);
  virtual void WriteTime(const String& Section, const String& Ident, TDateTime Value);

 protected:
  ~TkwIniStorage() override = default;
};

// A storage over one ini-file object, made by CreateCustomIniFile when the storage is made.
class TkwCustomIniFileStorage : public TkwIniStorage {
  QUILLARY_INI_STORAGE_CLASS(TkwCustomIniFileStorage, TkwIniStorage)
 public:
  explicit TkwCustomIniFileStorage(const String& aStorageName)
      : TkwIniStorage(aStorageName), FStorageName(aStorageName) {}
  void AfterConstruction() override;

  void EraseSection(const String& Section) override;
  // Does nothing: the registry writes at once, the memory-only storage never writes.
  void UpdateIni() override {}
  bool ReadBool(const String& Section, const String& Ident, bool Default) override;
  TDateTime ReadDate(const String& Section, const String& Ident, TDateTime Default) override;
  TDateTime ReadDateTime(const String& Section, const String& Ident, TDateTime Default) override;
  double ReadFloat(const String& Section, const String& Ident, double Default) override;
  Integer ReadInteger(const String& Section, const String& Ident, Integer Default) override;
  // The four fields under aName + "Left", "Top", "Right" and "Bottom", each defaulting to aRect's.
  TRect ReadRect(const String& aSection, const String& aName, const TRect& aRect) override;
  String ReadString(const String& Section, const String& Ident, const String& Default) override;
  TDateTime ReadTime(const String& Section, const String& Ident, TDateTime Default) override;
  void WriteBool(const String& Section, const String& Ident, bool Value) override;
  void WriteDate(const String& Section, const String& Ident, TDateTime Value) override;
  void WriteDateTime(const String& Section, const String& Ident, TDateTime Value) override;
  void WriteFloat(const String& Section, const String& Ident, double Value) override;
  void WriteInteger(const String& Section, const String& Ident, Integer Value) override;
  void WriteRect(const String& aSection, const String& aName, const TRect& aRect) override;
  void WriteString(const String& Section, const String& Ident, const String& Value) override;
  void WriteTime(const String& Section, const String& Ident, TDateTime Value) override;

  // Abstract here (raises EAbstractError); the caller owns the answer.
  virtual TCustomIniFile* CreateCustomIniFile(const String& aStorageName);

  TCustomIniFile* CustomIniFile() const { return FCustomIniFile.get(); }
  // Set by every write, never cleared.
  bool Modified() const { return FModified; }

 protected:
  ~TkwCustomIniFileStorage() override = default;

 private:
  String FStorageName;
  TOwned<TCustomIniFile> FCustomIniFile;
  bool FModified = false;
};

class TkwIniFile : public TkwCustomIniFileStorage {
  QUILLARY_INI_STORAGE_CLASS(TkwIniFile, TkwCustomIniFileStorage)
 public:
  using TkwCustomIniFileStorage::TkwCustomIniFileStorage;
  static String ClassDescription() { return u"IniFile"; }
  static String DefaultStorageName() { return u"($LocalAppData)\\Quillon\\Quillon.ini"; }

  // Makes the ini file's missing folders and writes the whole file.
  void UpdateIni() override;
  // A "($WinSys)" written exactly so is the machine's configuration folder; any other token goes
  // through the general path-token resolution.
  TCustomIniFile* CreateCustomIniFile(const String& aStorageName) override;
  // Writes the file when something was written and a designer is present.
  void BeforeDestruction() override;

 protected:
  ~TkwIniFile() override = default;
};

class TkwRegistry : public TkwCustomIniFileStorage {
  QUILLARY_INI_STORAGE_CLASS(TkwRegistry, TkwCustomIniFileStorage)
 public:
  using TkwCustomIniFileStorage::TkwCustomIniFileStorage;
  static String ClassDescription() { return u"Registry"; }
  static String DefaultStorageName() { return u"Quillon"; }
  // The key of that name under the current user's root; sections are subkeys.
  TCustomIniFile* CreateCustomIniFile(const String& aStorageName) override;

 protected:
  ~TkwRegistry() override = default;
};

class TkwIniNone : public TkwCustomIniFileStorage {
  QUILLARY_INI_STORAGE_CLASS(TkwIniNone, TkwCustomIniFileStorage)
 public:
  using TkwCustomIniFileStorage::TkwCustomIniFileStorage;
  static String ClassDescription() { return u"IniNone"; }
  static String DefaultStorageName() { return u"Quillon"; }
  // Memory only: the name is ignored, nothing is read or written.
  TCustomIniFile* CreateCustomIniFile(const String& aStorageName) override;

 protected:
  ~TkwIniNone() override = default;
};

// Whether the designer is present: design time, or a registered class "TkwDesigner" or
// "TzqClientReportExplorer".
bool kwDesignerPresent();

class TkwIniStoragePlugIns {
 public:
  TkwIniStoragePlugIns() = delete;
  // Appends the class; a class may be listed more than once.
  static void Register(TkwIniStorageClass aIniStorageClass);
  // Removes the first occurrence, if any.
  static void UnRegister(TkwIniStorageClass aIniStorageClass);
  // Appends one line per class: its description, with the class reference attached (read it back
  // with ClassOfObject). The list is not cleared first.
  static void GetClasses(TStrings* aList);
  // Raises EListError for an index outside the list.
  static TkwIniStorageClass GetClassForIndex(Integer aIndex);
  // The first class whose description equals the name ignoring case; nil when none does.
  static TkwIniStorageClass GetClassForName(const String& aPlugInName);
  // The class reference attached to a line by GetClasses.
  static TkwIniStorageClass ClassOfObject(TObject* aObject);
};

class TkwIniStoragePlugIn {
 public:
  TkwIniStoragePlugIn() = delete;
  static void SetClass(TkwIniStorageClass aIniStorageClass);
  static TkwIniStorageClass GetStorageClass();
  static void SetStorageName(const String& aStorageName);
  static String GetStorageName();
  // A new storage of the current class and name; the caller frees it. Raises EInvalidOperation
  // without a class.
  static TkwIniStorage* CreateInstance();
};

void InitializeKwIniStorage();
void FinalizeKwIniStorage();

}  // namespace quillary
