/*
 * Finds texts by number, either in tables registered for the whole process or in a module read
 * from a file. Both lookups are binary searches and need ascending ids: LoadResourceModule sorts
 * its lines, while a registered table has to come sorted. The table list is shared and guarded by
 * one mutex; a module is searched without a lock.
 */
#include "platform/os/resource_strings.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/base/exceptions.h"
#include "platform/base/strings.h"

namespace quillary {
namespace {

// Tables are registered at library load and looked up from any thread that loads a text.
std::mutex& TablesLock() {
  // Being local to the function, the mutex is built on first use, so a library can register its
  // table during its own static initialization, whatever the order.
  static std::mutex lock;
  return lock;
}
std::vector<const TResourceStringTable*>& Tables() {
  static std::vector<const TResourceStringTable*> tables;
  return tables;
}

std::string NativeFileName(const String& aFileName) {
  String name = aFileName;
  std::replace(name.begin(), name.end(), u'\\', u'/');
  return UTF8Encode(name);
}

}  // namespace

void RegisterResourceStringTable(const TResourceStringTable& aTable) {
  std::lock_guard guard(TablesLock());
  auto& tables = Tables();
  // Only the address is kept, so a table must stay in place until it is unregistered. Registering
  // it twice has no effect.
  if (std::find(tables.begin(), tables.end(), &aTable) == tables.end()) tables.push_back(&aTable);
}

void UnregisterResourceStringTable(const TResourceStringTable& aTable) {
  std::lock_guard guard(TablesLock());
  auto& tables = Tables();
  tables.erase(std::remove(tables.begin(), tables.end(), &aTable), tables.end());
}

String LoadResourceString(Integer aIdent) {
  std::lock_guard guard(TablesLock());
  for (const TResourceStringTable* table : Tables()) {
    const TResourceString* end = table->Strings + table->Count;
    const TResourceString* hit = std::lower_bound(
        table->Strings, end, aIdent, [](const TResourceString& s, Integer id) { return s.Id < id; });
    // The earliest registered table with a non-empty text wins; an empty text lets the search go
    // on to the next table. The String is built before the lock is released.
    if (hit != end && hit->Id == aIdent && hit->Text && hit->Text[0]) return hit->Text;
  }
  return String();
}

String TResourceModule::LoadString(Integer aIdent) const {
  const auto hit = std::lower_bound(FLines.begin(), FLines.end(), aIdent,
                                    [](const TStringTableLine& l, Integer id) { return l.Id < id; });
  return hit != FLines.end() && hit->Id == aIdent ? hit->Text : String();
}

TResourceModule* LoadResourceModule(const String& aFileName) {
  const std::string path = NativeFileName(aFileName);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return nullptr;
  std::string text;
  char buffer[65536];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    if (n == 0) break;
    // Checked before appending, so the text never grows past the limit.
    if (text.size() + n > TResourceModule::MaxFileSize) return nullptr;
    text.append(buffer, n);
  }
  // fread returns 0 both at the end and on an error; only ferror tells them apart.
  if (std::ferror(file.get())) return nullptr;

  std::vector<TStringTableLine> lines;
  std::string error;
  if (!ParseStringTable(text, lines, error)) return nullptr;
  std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.Id < b.Id; });
  TResourceModule* module = new TResourceModule();
  module->FFileName = aFileName;
  module->FLines = std::move(lines);
  return module;
}

void FreeResourceModule(TResourceModule* aModule) {
  Free(aModule);
}

void SaveResourceModule(const String& aFileName, const std::vector<TStringTableLine>& aLines) {
  // Written beside the target and renamed over it, so a failed write leaves the old file as it was.
  const std::string text = WriteStringTable(aLines);
  const std::string path = NativeFileName(aFileName);
  const std::string temp = path + ".tmp";
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file)
    throw EFCreateError(SysConst::SFCreateErrorEx, {aFileName, String(u"The file cannot be opened")});
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose flushes buffered data, so a full disk may show up only here. It runs even after a
  // failed write, and before the rename.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    throw EFCreateError(SysConst::SFCreateErrorEx, {aFileName, String(u"The file cannot be written")});
  }
}

}  // namespace quillary
