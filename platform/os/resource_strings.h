// Resource strings: the built-in string tables that each library registers at start-up, and
// language modules, which are string-table files opened as data (never run).
//
// A library's texts are compiled from resources/<library>.txt by the build-time generator, which
// writes the library's InitializeStringTable_<library>() / FinalizeStringTable_<library>(); the
// library's unit table calls them. LoadResourceString walks the registered tables in the order
// they were registered; the first non-empty text wins.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/object.h"
#include "platform/base/types.h"
#include "platform/os/string_table_text.h"

namespace quillary {

struct TResourceString {
  Integer Id;
  const Char* Text;
};

// One library's built-in table; Strings are sorted by ascending id.
struct TResourceStringTable {
  const char* Name;
  const TResourceString* Strings;
  std::size_t Count;
};

// Registering a table twice keeps one entry; unregistering an unknown table does nothing.
void RegisterResourceStringTable(const TResourceStringTable& aTable);
void UnregisterResourceStringTable(const TResourceStringTable& aTable);
// The text of aIdent from the registered tables; empty when none holds a non-empty text.
String LoadResourceString(Integer aIdent);

// A loaded language module: the string table of one file, held in memory.
class TResourceModule : public TObject {
  QUILLARY_CLASS(TResourceModule, TObject)
 public:
  // Largest module file that is read; anything bigger is refused.
  static constexpr std::size_t MaxFileSize = 16 * 1024 * 1024;

  // Empty when the module has no text for aIdent.
  String LoadString(Integer aIdent) const;
  const String& FileName() const { return FFileName; }

 protected:
  ~TResourceModule() override = default;

 private:
  friend TResourceModule* LoadResourceModule(const String& aFileName);
  TResourceModule() = default;
  String FFileName;
  std::vector<TStringTableLine> FLines;  // sorted by id
};

// Opens a language module as data. A missing, unreadable, oversized or malformed file answers
// nullptr. A '\' in the name is taken as a path delimiter.
TResourceModule* LoadResourceModule(const String& aFileName);
// Releases a module from LoadResourceModule; null is ignored.
void FreeResourceModule(TResourceModule* aModule);
// Writes a language module file; raises EFCreateError when the file cannot be written.
void SaveResourceModule(const String& aFileName, const std::vector<TStringTableLine>& aLines);

}  // namespace quillary
