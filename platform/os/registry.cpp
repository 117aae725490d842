/*
 * Keeps a tree of keys with typed values as one line-based text file per root, and offers it again
 * as an ini file. OpenKey and KeyExists load the file into FStore; the value reads and name lists
 * then work on that snapshot without touching the disk. Changes go through Change, which replaces
 * the snapshot with the file's present content before altering and saving it. ParseText and
 * SerializeStore are the two halves of the file format and must stay in step. TRegistryIniFile
 * reopens its section's key for each access, so it works on freshly loaded data.
 */
#include "platform/os/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>

#include "platform/base/strings.h"
#include "platform/classes/stringlist.h"
#include "platform/os/file_system.h"
#include "platform/os/folders.h"

namespace quillary {
namespace {

const char kHeader[] = "QuillonRegistry 1";

// Gives the form under which keys and values are indexed in the maps. A lookup with an unfolded
// name would miss entries, so names pass through here first; the spelling to show is kept in the
// Name fields.
String Fold(const String& s) {
  return AnsiLowerCase(s);
}

// "a\\b\" -> "a\b": no leading, trailing or doubled delimiters.
String NormalizePath(const String& aPath) {
  String out;
  for (Char c : aPath) {
    if (c == u'\\' && (out.empty() || out.back() == u'\\')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == u'\\') out.pop_back();
  return out;
}

const char* RootName(HKEY aRoot) {
  switch (aRoot) {
    case HKEY_CLASSES_ROOT:
      return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER:
      return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE:
      return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS:
      return "HKEY_USERS";
    case HKEY_CURRENT_CONFIG:
      return "HKEY_CURRENT_CONFIG";
  }
  return nullptr;
}

// A lock on the store, held by a file beside it.
class StoreLock {
 public:
  // The lock sits on a separate file because saving replaces the store file itself, and a lock on
  // the replaced file would no longer exclude whoever opens the new one. flock waits until the
  // lock is granted, and the loop resumes the wait when a signal interrupts it.
  StoreLock(const std::string& aStore, bool aExclusive) {
    FFd = ::open((aStore + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (FFd >= 0)
      while (::flock(FFd, aExclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
      }
  }
  ~StoreLock() {
    // Closing the descriptor also releases the lock, so the lock lasts as long as the object's
    // scope.
    if (FFd >= 0) ::close(FFd);
  }
  bool Held() const { return FFd >= 0; }

 private:
  int FFd = -1;
};

// Writes a text so that it stays on one line and Words can restore it: quotes and backslashes get
// a backslash, control bytes become hex. A line feed turns into \x0a, which matters because
// ParseText splits the file at line feeds before it looks at quotes.
std::string Quote(const String& aText) {
  std::string s = UTF8Encode(aText), out = "\"";
  static const char kHex[] = "0123456789abcdef";
  // The bytes must be unsigned: as negative chars, the UTF-8 bytes from 0x80 up would pass the
  // test below for control bytes.
  for (unsigned char c : s) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the words of one line: quoted texts and bare words.
bool Words(const std::string& aLine, std::vector<std::string>& aWords) {
  // The result is false for an unclosed quote, a backslash at the end or a bad hex escape, and
  // ParseText then skips the whole line.
  aWords.clear();
  std::size_t i = 0;
  while (i < aLine.size()) {
    if (aLine[i] == ' ') {
      ++i;
      continue;
    }
    std::string word;
    // A quoted word counts even when empty; the root key, written as key "", depends on that to
    // come out as two words.
    if (aLine[i] == '"') {
      ++i;
      bool closed = false;
      while (i < aLine.size()) {
        char c = aLine[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\') {
          if (i >= aLine.size()) return false;
          char e = aLine[i++];
          if (e == 'x') {
            if (i + 2 > aLine.size() || HexDigit(aLine[i]) < 0 || HexDigit(aLine[i + 1]) < 0) return false;
            word += static_cast<char>(HexDigit(aLine[i]) * 16 + HexDigit(aLine[i + 1]));
            i += 2;
          } else {
            // Any other escaped character stands for itself, which covers the quote and the
            // backslash that Quote writes.
            word += e;
          }
        } else {
          word += c;
        }
      }
      if (!closed) return false;
    } else {
      while (i < aLine.size() && aLine[i] != ' ') word += aLine[i++];
    }
    aWords.push_back(std::move(word));
  }
  return true;
}

void AddKey(TRegistry::Store& aStore, const String& aPath) {
  String path = NormalizePath(aPath);
  // Parents exist wherever a key does.
  for (std::size_t i = 0; i <= path.size(); ++i)
    if (i == path.size() || path[i] == u'\\') {
      // For "Soft\App" this runs at i = 4 and i = 8 and so enters "Soft" and then "Soft\App". An
      // existing key keeps its values and the spelling it first got.
      String part = path.substr(0, i);
      TRegistry::Key& key = aStore[Fold(part)];
      if (key.Name.empty()) key.Name = part;
    }
}

TRegistry::Store ParseText(const std::string& aText) {
  TRegistry::Store store;
  // The root key exists even in an empty store, so opening the root succeeds before any file has
  // been written.
  AddKey(store, u"");
  std::size_t pos = 0;
  bool first = true;
  // Value lines belong to the last key line before them. The pointer survives later insertions
  // because std::map does not move its elements.
  TRegistry::Key* current = nullptr;
  std::vector<std::string> w;
  while (pos < aText.size()) {
    std::size_t end = aText.find('\n', pos);
    // The last line may lack its line feed.
    if (end == std::string::npos) end = aText.size();
    std::string line = aText.substr(pos, end - pos);
    pos = end + 1;
    if (first) {
      first = false;
      if (line != kHeader) return store;  // not a store of ours: nothing is read from it
      continue;
    }
    if (!Words(line, w) || w.empty()) continue;
    if (w[0] == "key" && w.size() == 2) {
      String path = NormalizePath(UTF8ToString(w[1]));
      AddKey(store, path);
      current = &store[Fold(path)];
    } else if (w[0] == "value" && w.size() == 4 && current) {
      TRegistry::Value v;
      v.Name = UTF8ToString(w[1]);
      if (w[2] == "string") {
        v.Type = TRegDataType::rdString;
        v.Text = UTF8ToString(w[3]);
      } else if (w[2] == "integer") {
        char* endp = nullptr;
        // strtoll reports overflow through errno and does not clear it on success, so an older
        // error would otherwise reject a good number.
        errno = 0;
        long long n = std::strtoll(w[3].c_str(), &endp, 10);
        // The whole word must be a number within 32 bits: "12x" is skipped, and so is 2147483648,
        // although it fits a long long.
        if (errno || *endp || n < INT32_MIN || n > INT32_MAX) continue;
        v.Type = TRegDataType::rdInteger;
        v.Number = static_cast<Integer>(n);
      } else if (w[2] == "binary") {
        if (w[3].size() % 2) continue;
        // One bad digit drops the whole value; the bytes gathered up to then are discarded with v.
        // With good digits, "4f" gives 4 * 16 + 15 = 79.
        bool ok = true;
        for (std::size_t i = 0; i < w[3].size(); i += 2) {
          int hi = HexDigit(w[3][i]), lo = HexDigit(w[3][i + 1]);
          if (hi < 0 || lo < 0) ok = false;
          v.Data.push_back(static_cast<Byte>(hi * 16 + lo));
        }
        if (!ok) continue;
        v.Type = TRegDataType::rdBinary;
      } else {
        continue;
      }
      // When a name occurs twice under a key, the later line wins. std::move is only a cast here,
      // so v.Name is still intact when it is folded.
      current->Values[Fold(v.Name)] = std::move(v);
    }
  }
  return store;
}

// Writes the text that ParseText reads back. Parents come before their subkeys, since a map sorted
// by path puts a prefix first. A new value type needs a branch in both functions, because the
// default branch here writes whatever is neither string nor integer as binary.
std::string SerializeStore(const TRegistry::Store& aStore) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = std::string(kHeader) + "\n";
  for (const auto& [folded, key] : aStore) {
    out += "key " + Quote(key.Name) + "\n";
    for (const auto& [name, v] : key.Values) {
      out += "value " + Quote(v.Name) + " ";
      switch (v.Type) {
        case TRegDataType::rdString:
          out += "string " + Quote(v.Text);
          break;
        case TRegDataType::rdInteger:
          out += "integer " + std::to_string(v.Number);
          break;
        default:
          out += "binary ";
          for (Byte b : v.Data) {
            out += kHex[b >> 4];
            out += kHex[b & 15];
          }
          // Without the empty quotes the line would have three words, and ParseText accepts a
          // value line only with four.
          if (v.Data.empty()) out += "\"\"";
      }
      out += "\n";
    }
  }
  return out;
}

TRegistry::Store LoadStore(const std::string& aFile) {
  std::string text;
  // Leaving before the lock is taken keeps a mere read from creating a lock file for a store that
  // does not exist. The result still holds the root key.
  if (aFile.empty() || !PathExists(aFile)) return ParseText("");
  StoreLock lock(aFile, false);
  if (!ReadWholeFile(aFile, text, TRegistry::MaxStoreSize)) text.clear();
  return ParseText(text);
}

// The noreturn mark tells the compiler that the readers below get past a failed check only by
// exception, so they can use the pointer from Find afterwards.
[[noreturn]] void RaiseDataType(const String& aName) {
  throw ERegistryException(u"Invalid data type for '%s'", {aName});
}

[[noreturn]] void RaiseSetData(const String& aName) {
  throw ERegistryException(u"Failed to set data for '%s'", {aName});
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TRegistry

TRegistry::TRegistry(LongWord aAccess) : FAccess(aAccess) {}

TRegistry::Store TRegistry::ParseStore(const std::string& aText) {
  return ParseText(aText);
}

std::string TRegistry::StoreText(const Store& aStore) {
  return SerializeStore(aStore);
}
TRegistry::~TRegistry() = default;

// The name is empty for an unknown root or when there is no config folder. Load then yields an
// empty store, while Change raises ERegistryException.
std::string TRegistry::StoreFileName(HKEY aRoot) {
  const char* name = RootName(aRoot);
  std::string config = UserFolder(TUserFolder::Config);
  if (!name || config.empty()) return {};
  return config + "/Quillon/registry/" + name + ".reg";
}

void TRegistry::SetRootKey(HKEY aValue) {
  // The open path belongs to the old root, so it is dropped first. FStore still holds the old
  // root's data until the next load, but with no key open the value reads do not look at it.
  CloseKey();
  FRootKey = aValue;
}

// With "Soft\App" open, "Sub" gives "Soft\App\Sub", "\Other" gives "Other", and an empty name
// gives the open key itself, as the trailing delimiter is stripped.
String TRegistry::Resolve(const String& aKey) const {
  if (!aKey.empty() && aKey[0] == u'\\') return NormalizePath(aKey);
  if (FKeyOpen && !FCurrentPath.empty()) return NormalizePath(FCurrentPath + u"\\" + aKey);
  return NormalizePath(aKey);
}

void TRegistry::Load() {
  FStore = LoadStore(StoreFileName(FRootKey));
}

// Every change to the store file passes through here. Failure to make the folder, to open the lock
// file or to save ends in an ERegistryException, the one type that OpenKey, CreateKey, DeleteKey
// and DeleteValue turn into false. The folder has to exist before the lock, whose file lies in it.
template <class F>
void TRegistry::Change(F&& aChange) {
  std::string file = StoreFileName(FRootKey);
  if (file.empty() || !ForceDirectories(ParentFolder(file)))
    throw ERegistryException(u"The registry cannot be written");
  // Held until the save is done. aChange must not call Load or Change: a second StoreLock opens
  // its own descriptor, and its flock would wait for this one forever.
  StoreLock lock(file, true);
  if (!lock.Held()) throw ERegistryException(u"The registry cannot be written");
  std::string text;
  FStore = ParseText(ReadWholeFile(file, text, MaxStoreSize) ? text : std::string());
  aChange(FStore);
  try {
    WriteFileReplacing(file, SerializeStore(FStore), 0600);
  } catch (const Exception& e) {
    throw ERegistryException(e.Message());
  }
}

// A failed call leaves the previously open key open, though FStore has been loaded anew. Without
// aCanCreate nothing is written.
bool TRegistry::OpenKey(const String& aKey, bool aCanCreate) {
  String path = Resolve(aKey);
  Load();
  if (FStore.find(Fold(path)) == FStore.end()) {
    if (!aCanCreate || !CanWrite()) return false;
    try {
      Change([&](Store& s) { AddKey(s, path); });
    } catch (const ERegistryException&) {
      return false;
    }
  }
  // Takes the stored spelling: opening "soft" when the key was created as "Soft" makes the current
  // path "Soft".
  FCurrentPath = FStore[Fold(path)].Name;
  FKeyOpen = true;
  return true;
}

// On success the object stays read-only, so later writes fail until SetAccess widens the rights;
// only a failed open restores them. KEY_READ has neither of the bits 0x2 and 0x4 that CanWrite
// tests.
bool TRegistry::OpenKeyReadOnly(const String& aKey) {
  LongWord saved = FAccess;
  FAccess = KEY_READ | (saved & KEY_WOW64_32KEY);
  if (OpenKey(aKey, false)) return true;
  FAccess = saved;
  return false;
}

void TRegistry::CloseKey() {
  // The flag is needed beside the path because the opened root also has an empty path.
  FKeyOpen = false;
  FCurrentPath.clear();
}

bool TRegistry::KeyExists(const String& aKey) {
  // This also refreshes the values seen through the open key, and any pointer from Find becomes
  // invalid.
  Load();
  return FStore.count(Fold(Resolve(aKey))) > 0;
}

// The open key stays as it was. An already existing key counts as success.
bool TRegistry::CreateKey(const String& aKey) {
  if (!CanWrite()) return false;
  String path = Resolve(aKey);
  try {
    Change([&](Store& s) { AddKey(s, path); });
  } catch (const ERegistryException&) {
    return false;
  }
  return true;
}

bool TRegistry::DeleteKey(const String& aKey) {
  String path = Fold(Resolve(aKey));
  // An empty path is the root, which cannot be deleted.
  if (path.empty() || !CanWrite()) return false;
  bool found = false;
  try {
    Change([&](Store& s) {
      // The scan covers the whole map because a key's subkeys need not follow it directly: "app
      // two" sorts between "app" and "app\x", a space being less than a backslash. The delimiter
      // test spares "apple" when "app" is deleted.
      for (auto it = s.begin(); it != s.end();) {
        if (it->first == path ||
            (it->first.size() > path.size() && it->first.compare(0, path.size(), path) == 0 &&
             it->first[path.size()] == u'\\')) {
          it = s.erase(it);
          found = true;
        } else {
          ++it;
        }
      }
    });
  } catch (const ERegistryException&) {
    return false;
  }
  return found;
}

void TRegistry::GetKeyNames(TStrings* aStrings) {
  aStrings->Clear();
  if (!FKeyOpen) return;
  // Only direct subkeys are listed. With "Soft" open the prefix is "soft\": "soft\app" is taken
  // and shown as "App", while "soft\app\x" has a further delimiter and is left out. The prefix
  // length is measured on folded text but cuts the unfolded name, so Fold has to keep lengths.
  String prefix = Fold(FCurrentPath);
  if (!prefix.empty()) prefix += u'\\';
  for (const auto& [folded, key] : FStore)
    if (folded.size() > prefix.size() && folded.compare(0, prefix.size(), prefix) == 0 &&
        folded.find(u'\\', prefix.size()) == String::npos)
      aStrings->Add(key.Name.substr(prefix.size()));
}

bool TRegistry::HasSubKeys() {
  TStringList names;
  GetKeyNames(&names);
  return names.Count() > 0;
}

void TRegistry::GetValueNames(TStrings* aStrings) {
  aStrings->Clear();
  if (!FKeyOpen) return;
  auto it = FStore.find(Fold(FCurrentPath));
  if (it == FStore.end()) return;
  for (const auto& [name, v] : it->second.Values) aStrings->Add(v.Name);
}

// Searches the snapshot in FStore and returns null without an open key, for a key that is gone or
// for an absent value. The pointer leads into FStore and is valid only until the next load or
// change.
const TRegistry::Value* TRegistry::Find(const String& aName) {
  if (!FKeyOpen) return nullptr;
  auto key = FStore.find(Fold(FCurrentPath));
  if (key == FStore.end()) return nullptr;
  auto v = key->second.Values.find(Fold(aName));
  return v == key->second.Values.end() ? nullptr : &v->second;
}

bool TRegistry::ValueExists(const String& aName) {
  return Find(aName) != nullptr;
}

TRegDataType TRegistry::GetDataType(const String& aName) {
  const Value* v = Find(aName);
  return v ? v->Type : TRegDataType::rdUnknown;
}

bool TRegistry::DeleteValue(const String& aName) {
  if (!FKeyOpen || !CanWrite() || !Find(aName)) return false;
  try {
    Change([&](Store& s) { s[Fold(FCurrentPath)].Values.erase(Fold(aName)); });
  } catch (const ERegistryException&) {
    return false;
  }
  return true;
}

String TRegistry::ReadString(const String& aName) {
  const Value* v = Find(aName);
  if (!v) return {};
  if (v->Type != TRegDataType::rdString) RaiseDataType(aName);
  return v->Text;
}

Integer TRegistry::ReadInteger(const String& aName) {
  const Value* v = Find(aName);
  if (!v || v->Type != TRegDataType::rdInteger) RaiseDataType(aName);
  return v->Number;
}

bool TRegistry::ReadBool(const String& aName) {
  return ReadInteger(aName) != 0;
}

// Floats have no type of their own: they are binary values of exactly eight bytes, and GetDataType
// reports them as rdBinary.
double TRegistry::ReadFloat(const String& aName) {
  const Value* v = Find(aName);
  if (!v || v->Type != TRegDataType::rdBinary || v->Data.size() != sizeof(double)) RaiseDataType(aName);
  double d;
  std::memcpy(&d, v->Data.data(), sizeof d);
  return d;
}

TBytes TRegistry::ReadBinaryData(const String& aName) {
  const Value* v = Find(aName);
  if (!v || v->Type != TRegDataType::rdBinary) RaiseDataType(aName);
  return v->Data;
}

// All typed writes end here. Unlike the deletions, which return false, a write without an open key
// or write access raises.
void TRegistry::WriteValue(const String& aName, Value aValue) {
  if (!FKeyOpen || !CanWrite()) RaiseSetData(aName);
  aValue.Name = aName;
  String path = FCurrentPath;
  Change([&](Store& s) {
    // Another process may have deleted the key since it was opened; this brings it back together
    // with its parents.
    AddKey(s, path);
    // The whole entry is replaced, type and spelling of the name included, so a value can change
    // its type by being written again.
    s[Fold(path)].Values[Fold(aName)] = aValue;
  });
}

void TRegistry::WriteString(const String& aName, const String& aValue) {
  Value v;
  v.Type = TRegDataType::rdString;
  v.Text = aValue;
  WriteValue(aName, std::move(v));
}

void TRegistry::WriteInteger(const String& aName, Integer aValue) {
  Value v;
  v.Type = TRegDataType::rdInteger;
  v.Number = aValue;
  WriteValue(aName, std::move(v));
}

void TRegistry::WriteFloat(const String& aName, double aValue) {
  TBytes bytes(sizeof aValue);
  // Copies the double in the machine's byte order; 1.0 on a little-endian machine is saved as
  // 000000000000f03f.
  std::memcpy(bytes.data(), &aValue, sizeof aValue);
  WriteBinaryData(aName, bytes);
}

void TRegistry::WriteBinaryData(const String& aName, const TBytes& aValue) {
  Value v;
  v.Type = TRegDataType::rdBinary;
  v.Data = aValue;
  WriteValue(aName, std::move(v));
}

// ---------------------------------------------------------------------------------------------
// TRegistryIniFile

TRegistryIniFile::TRegistryIniFile(const String& aFileName, LongWord aAccess)
    : TCustomIniFile(aFileName), FRegistry(new TRegistry(aAccess)) {
  FRegistry->SetRootKey(HKEY_CURRENT_USER);
}

TRegistryIniFile::~TRegistryIniFile() = default;

// The leading delimiter starts the path at the root; without it, the second call would look below
// the section opened by the first. File "Soft\App" and section "Main" give the key
// "Soft\App\Main", and an empty section gives the file's own key.
bool TRegistryIniFile::OpenSection(const String& aSection, bool aCanCreate) {
  return FRegistry->OpenKey(u"\\" + FileName() + u"\\" + aSection, aCanCreate);
}

String TRegistryIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
  // The type is checked first because TRegistry::ReadString raises for a value of another type,
  // whereas an ini read answers with the default.
  if (!OpenSection(Section, false) || FRegistry->GetDataType(Ident) != TRegDataType::rdString) return Default;
  return FRegistry->ReadString(Ident);
}

void TRegistryIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  if (!OpenSection(Section, true)) RaiseSetData(Ident);
  FRegistry->WriteString(Ident, Value);
}

Integer TRegistryIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default) {
  if (!OpenSection(Section, false)) return Default;
  switch (FRegistry->GetDataType(Ident)) {
    case TRegDataType::rdInteger:
      return FRegistry->ReadInteger(Ident);
    case TRegDataType::rdString:
      // A value stored as text is left to the inherited method instead of being refused for its
      // type.
      return TCustomIniFile::ReadInteger(Section, Ident, Default);
    default:
      return Default;
  }
}

void TRegistryIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value) {
  if (!OpenSection(Section, true)) RaiseSetData(Ident);
  FRegistry->WriteInteger(Ident, Value);
}

bool TRegistryIniFile::ReadBool(const String& Section, const String& Ident, bool Default) {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TRegistryIniFile::WriteBool(const String& Section, const String& Ident, bool Value) {
  WriteInteger(Section, Ident, Value ? 1 : 0);
}

// Floats, dates and times are kept as the eight bytes of the double, so they read back exactly.
double TRegistryIniFile::ReadNumber(const String& Section, const String& Ident, double Default) {
  if (!OpenSection(Section, false)) return Default;
  if (FRegistry->GetDataType(Ident) == TRegDataType::rdBinary) {
    TBytes data = FRegistry->ReadBinaryData(Ident);
    // Binary data of another length gives the default here, where TRegistry::ReadFloat would
    // raise.
    if (data.size() != sizeof(double)) return Default;
    double d;
    std::memcpy(&d, data.data(), sizeof d);
    return d;
  }
  return Default;
}

double TRegistryIniFile::ReadFloat(const String& Section, const String& Ident, double Default) {
  // Text values take the inherited route; the rest goes to ReadNumber, which accepts only
  // eight-byte binary data. The date and time readers below follow the same pattern.
  if (OpenSection(Section, false) && FRegistry->GetDataType(Ident) == TRegDataType::rdString)
    return TCustomIniFile::ReadFloat(Section, Ident, Default);
  return ReadNumber(Section, Ident, Default);
}

void TRegistryIniFile::WriteFloat(const String& Section, const String& Ident, double Value) {
  if (!OpenSection(Section, true)) RaiseSetData(Ident);
  FRegistry->WriteFloat(Ident, Value);
}

TDateTime TRegistryIniFile::ReadDate(const String& Section, const String& Ident, TDateTime Default) {
  if (OpenSection(Section, false) && FRegistry->GetDataType(Ident) == TRegDataType::rdString)
    return TCustomIniFile::ReadDate(Section, Ident, Default);
  return ReadNumber(Section, Ident, Default);
}

void TRegistryIniFile::WriteDate(const String& Section, const String& Ident, TDateTime Value) {
  WriteFloat(Section, Ident, Value);
}

TDateTime TRegistryIniFile::ReadDateTime(const String& Section, const String& Ident, TDateTime Default) {
  if (OpenSection(Section, false) && FRegistry->GetDataType(Ident) == TRegDataType::rdString)
    return TCustomIniFile::ReadDateTime(Section, Ident, Default);
  return ReadNumber(Section, Ident, Default);
}

void TRegistryIniFile::WriteDateTime(const String& Section, const String& Ident, TDateTime Value) {
  WriteFloat(Section, Ident, Value);
}

TDateTime TRegistryIniFile::ReadTime(const String& Section, const String& Ident, TDateTime Default) {
  if (OpenSection(Section, false) && FRegistry->GetDataType(Ident) == TRegDataType::rdString)
    return TCustomIniFile::ReadTime(Section, Ident, Default);
  return ReadNumber(Section, Ident, Default);
}

void TRegistryIniFile::WriteTime(const String& Section, const String& Ident, TDateTime Value) {
  WriteFloat(Section, Ident, Value);
}

void TRegistryIniFile::ReadSection(const String& Section, TStrings* Strings) {
  Strings->Clear();
  if (OpenSection(Section, false)) FRegistry->GetValueNames(Strings);
}

void TRegistryIniFile::ReadSections(TStrings* Strings) {
  Strings->Clear();
  // Opens the file's own key, so the sections are its direct subkeys; deeper keys are not listed.
  if (FRegistry->OpenKey(u"\\" + FileName(), false)) FRegistry->GetKeyNames(Strings);
}

void TRegistryIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
  Strings->Clear();
  if (!OpenSection(Section, false)) return;
  TStringList names;
  FRegistry->GetValueNames(&names);
  for (Integer i = 0; i < names.Count(); ++i) {
    String name = names.Strings(i);
    String text;
    switch (FRegistry->GetDataType(name)) {
      case TRegDataType::rdString:
        text = FRegistry->ReadString(name);
        break;
      case TRegDataType::rdInteger:
        text = IntToStr(FRegistry->ReadInteger(name));
        break;
      default:
        // Continues the loop over the names, so binary values, and with them floats and dates, get
        // no line in the result.
        continue;
    }
    Strings->Add(name + u"=" + text);
  }
}

void TRegistryIniFile::EraseSection(const String& Section) {
  // Needs no opened section and ignores the result, so erasing a missing section does nothing
  // visible.
  FRegistry->DeleteKey(u"\\" + FileName() + u"\\" + Section);
}

void TRegistryIniFile::DeleteKey(const String& Section, const String& Ident) {
  if (OpenSection(Section, false)) FRegistry->DeleteValue(Ident);
}

}  // namespace quillary
