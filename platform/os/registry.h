// The registry: keys of typed named values under a few roots. Each root is one file-backed store
// in the user's config folder ($XDG_CONFIG_HOME/Quillon/registry/<root>.reg, read from the
// environment when a key is opened). A write takes effect at once: under an exclusive lock of the
// store it reloads the file, applies the change and saves the file by a new file renamed over the
// old one, so writers of several processes never lose each other's values. Key and value names
// compare ignoring case.
//
// TRegistryIniFile is the ini-file view of a key: its sections are subkeys, its keys values.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/base/exceptions.h"
#include "platform/classes/inifiles.h"

namespace quillary {

class TStrings;

using HKEY = NativeUInt;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

// Access rights; only reading and writing are told apart here.
inline constexpr LongWord KEY_QUERY_VALUE = 0x0001;
inline constexpr LongWord KEY_SET_VALUE = 0x0002;
inline constexpr LongWord KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr LongWord KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr LongWord KEY_WOW64_32KEY = 0x0200;
inline constexpr LongWord KEY_READ = 0x20019;
inline constexpr LongWord KEY_WRITE = 0x20006;
inline constexpr LongWord KEY_ALL_ACCESS = 0xF003F;

QUILLARY_EXCEPTION(ERegistryException, Exception);

enum class TRegDataType { rdUnknown, rdString, rdInteger, rdBinary };

class TRegistry : public TObject {
  QUILLARY_CLASS(TRegistry, TObject)
 public:
  // Largest store file that is read; a bigger one reads as empty.
  static constexpr std::size_t MaxStoreSize = 16 * 1024 * 1024;

  TRegistry() : TRegistry(KEY_ALL_ACCESS) {}
  explicit TRegistry(LongWord aAccess);
  ~TRegistry() override;

  HKEY RootKey() const { return FRootKey; }
  void SetRootKey(HKEY aValue);
  LongWord Access() const { return FAccess; }
  void SetAccess(LongWord aValue) { FAccess = aValue; }
  // The open key's path, empty when none is open.
  const String& CurrentPath() const { return FCurrentPath; }

  // A key starting with '\' is taken from the root, any other from the open key. Opening with
  // aCanCreate makes the key and its missing parents (when the access allows writing).
  bool OpenKey(const String& aKey, bool aCanCreate);
  bool OpenKeyReadOnly(const String& aKey);
  void CloseKey();
  bool KeyExists(const String& aKey);
  bool CreateKey(const String& aKey);
  // Removes the key with its subkeys and values.
  bool DeleteKey(const String& aKey);
  bool HasSubKeys();
  void GetKeyNames(TStrings* aStrings);
  void GetValueNames(TStrings* aStrings);

  bool ValueExists(const String& aName);
  TRegDataType GetDataType(const String& aName);
  bool DeleteValue(const String& aName);

  // An absent string value reads as empty; the other reads raise ERegistryException for an absent
  // value or one of another type. Writes raise ERegistryException without an open key with write
  // access, or when the store cannot be saved.
  String ReadString(const String& aName);
  Integer ReadInteger(const String& aName);
  bool ReadBool(const String& aName);
  double ReadFloat(const String& aName);
  TDateTime ReadDateTime(const String& aName) { return ReadFloat(aName); }
  TBytes ReadBinaryData(const String& aName);
  void WriteString(const String& aName, const String& aValue);
  void WriteInteger(const String& aName, Integer aValue);
  void WriteBool(const String& aName, bool aValue) { WriteInteger(aName, aValue ? 1 : 0); }
  void WriteFloat(const String& aName, double aValue);
  void WriteDateTime(const String& aName, TDateTime aValue) { WriteFloat(aName, aValue); }
  void WriteBinaryData(const String& aName, const TBytes& aValue);

  // The store file of a root: $XDG_CONFIG_HOME/Quillon/registry/HKEY_CURRENT_USER.reg and so on.
  static std::string StoreFileName(HKEY aRoot);

  struct Value {
    String Name;
    TRegDataType Type = TRegDataType::rdUnknown;
    String Text;         // rdString
    Integer Number = 0;  // rdInteger
    TBytes Data;         // rdBinary
  };
  struct Key {
    String Name;                     // the full path as first written
    std::map<String, Value> Values;  // by folded name
  };
  using Store = std::map<String, Key>;  // by folded path; "" is the root

  // The store file's text form. Parsing never fails: what it cannot read is left out, and a text
  // without the store's first line reads as an empty store.
  static Store ParseStore(const std::string& aText);
  static std::string StoreText(const Store& aStore);

 private:
  String Resolve(const String& aKey) const;
  void Load();
  bool CanWrite() const { return (FAccess & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0; }
  // Runs aChange on the freshly loaded store under the store's lock and saves it.
  template <class F>
  void Change(F&& aChange);
  const Value* Find(const String& aName);
  void WriteValue(const String& aName, Value aValue);

  HKEY FRootKey = HKEY_CURRENT_USER;
  LongWord FAccess;
  String FCurrentPath;
  bool FKeyOpen = false;
  Store FStore;
};

class TRegistryIniFile : public TCustomIniFile {
  QUILLARY_CLASS(TRegistryIniFile, TCustomIniFile)
 public:
  // aFileName is the key's path below the current user's root.
  explicit TRegistryIniFile(const String& aFileName, LongWord aAccess = KEY_ALL_ACCESS);
  ~TRegistryIniFile() override;

  TRegistry& RegIniFile() { return *FRegistry; }

  String ReadString(const String& Section, const String& Ident, const String& Default) override;
  void WriteString(const String& Section, const String& Ident, const String& Value) override;
  Integer ReadInteger(const String& Section, const String& Ident, Integer Default) override;
  void WriteInteger(const String& Section, const String& Ident, Integer Value) override;
  bool ReadBool(const String& Section, const String& Ident, bool Default) override;
  void WriteBool(const String& Section, const String& Ident, bool Value) override;
  double ReadFloat(const String& Section, const String& Ident, double Default) override;
  void WriteFloat(const String& Section, const String& Ident, double Value) override;
  TDateTime ReadDate(const String& Section, const String& Ident, TDateTime Default) override;
  void WriteDate(const String& Section, const String& Ident, TDateTime Value) override;
  TDateTime ReadDateTime(const String& Section, const String& Ident, TDateTime Default) override;
  void WriteDateTime(const String& Section, const String& Ident, TDateTime Value) override;
  TDateTime ReadTime(const String& Section, const String& Ident, TDateTime Default) override;
  void WriteTime(const String& Section, const String& Ident, TDateTime Value) override;
  void ReadSection(const String& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(const String& Section, TStrings* Strings) override;
  void EraseSection(const String& Section) override;
  void DeleteKey(const String& Section, const String& Ident) override;
  // Writes take effect at once; nothing is left to do.
  void UpdateFile() override {}

 private:
  bool OpenSection(const String& aSection, bool aCanCreate);
  double ReadNumber(const String& Section, const String& Ident, double Default);
  std::unique_ptr<TRegistry, FreeDeleter> FRegistry;
};

}  // namespace quillary
