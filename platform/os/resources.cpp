/*
 * Keeps a mutex-guarded list of registered resource tables, each with an optional resource
 * instance, and looks entries up by name and type. Tables are told apart by address, not by name
 * or content, so a table has to stay in place while it is registered. FindResource searches just
 * the table it is given; a caller that wants the instance searched first passes it the result of
 * FindResourceHInstance. Streams and bitmaps both get their bytes through FindResource.
 */
#include "platform/os/resources.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/base/strings.h"

namespace quillary {
namespace {

struct Module {
  HMODULE Table;
  HMODULE Instance = nullptr;
};

struct Registry {
  std::mutex Lock;
  std::vector<Module> Modules;
};

// Built on the first call, so a library may register its table during static initialization,
// whatever the order of the source files.
Registry& TheRegistry() {
  static Registry r;
  return r;
}

std::atomic<TResourceBitmapDecoder> gDecoder{nullptr};

}  // namespace

void RegisterResourceTable(const TResourceTable& aTable) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.Lock);
  for (const Module& m : r.Modules)
    if (m.Table == &aTable) return;
  r.Modules.push_back({ModuleOf(aTable)});
}

void UnregisterResourceTable(const TResourceTable& aTable) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.Lock);
  std::erase_if(r.Modules, [&](const Module& m) { return m.Table == &aTable; });
  // Other entries may still use the removed table as their instance; without this,
  // FindResourceHInstance would go on handing it out.
  for (Module& m : r.Modules)
    if (m.Instance == &aTable) m.Instance = nullptr;
}

std::vector<HMODULE> ResourceModules() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.Lock);
  std::vector<HMODULE> out;
  for (const Module& m : r.Modules) out.push_back(m.Table);
  return out;
}

void SetResourceInstance(HMODULE aModule, HMODULE aInstance) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.Lock);
  for (Module& m : r.Modules)
    if (m.Table == aModule) m.Instance = aInstance;
}

HMODULE FindResourceHInstance(HMODULE aModule) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.Lock);
  for (const Module& m : r.Modules)
    if (m.Table == aModule && m.Instance) return m.Instance;
  return aModule;
}

const TResourceEntry* FindResource(HMODULE aModule, const String& aName, const String& aType) {
  const auto* table = static_cast<const TResourceTable*>(aModule);
  if (!table) return nullptr;
  for (std::size_t i = 0; i < table->Count; ++i) {
    const TResourceEntry& e = table->Entries[i];
    if (SameText(e.Name, aName) && SameText(e.Type, aType)) return &e;
  }
  return nullptr;
}

TResourceStream::TResourceStream(HMODULE aModule, const String& aName, const String& aType) {
  const TResourceEntry* e = FindResource(aModule, aName, aType);
  if (!e) throw EResNotFound(u"Resource %s not found", {aName});
  // The stream reads the embedded bytes in place, without a copy. The cast only fits SetPointer's
  // parameter; Write is overridden to raise, so it does not change them.
  SetPointer(const_cast<Byte*>(e->Data), static_cast<Int64>(e->Size));
}

Int64 TResourceStream::Write(const void*, Int64) {
  throw EStreamError(u"Can't write to a read-only resource stream");
}

void SetResourceBitmapDecoder(TResourceBitmapDecoder aDecoder) {
  gDecoder.store(aDecoder);
}

HBITMAP LoadBitmapResource(HMODULE aModule, const String& aName) {
  const TResourceEntry* e = FindResource(aModule, aName, RT_BITMAP);
  // Read once, so the pointer tested is the pointer called even if another thread changes the
  // decoder meanwhile.
  TResourceBitmapDecoder decoder = gDecoder.load();
  return e && decoder ? decoder(e->Data, e->Size) : 0;
}

}  // namespace quillary
