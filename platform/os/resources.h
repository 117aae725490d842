// Binary resources of the loaded libraries: each library registers, at start-up, the table of the
// files embedded into it at build time (quillary_resources in tools/CMakeLists.txt), and removes
// it at shut-down. A table may have a resource instance (its language module's table), which is
// searched before the table itself.
//
// Bitmap resources are kept as their file's raw bytes. Turning them into bitmaps is the work of a
// decoder installed with SetResourceBitmapDecoder (corelib installs one on the graphics layer's
// TBitmap); without one no bitmap can be made from a resource.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/classes/streams.h"
#include "platform/os/dialogs.h"

namespace quillary {

// Resource types by name: a resource's type is "BITMAP" for a .bmp file, "RCDATA" for any other.
inline constexpr const Char* RT_BITMAP = u"BITMAP";
inline constexpr const Char* RT_RCDATA = u"RCDATA";

struct TResourceEntry {
  const Char* Name;  // the file's base name in capitals, without its extension
  const Char* Type;
  const Byte* Data;
  std::size_t Size;
};

struct TResourceTable {
  const char* Name;
  const TResourceEntry* Entries;
  std::size_t Count;
};

// A module handle: the resource table of a loaded module (a const TResourceTable*), or nullptr.
using HMODULE = void*;
inline HMODULE ModuleOf(const TResourceTable& aTable) {
  return const_cast<TResourceTable*>(&aTable);
}

// Registering a table twice keeps one entry; unregistering an unknown table does nothing.
void RegisterResourceTable(const TResourceTable& aTable);
void UnregisterResourceTable(const TResourceTable& aTable);
// The registered tables in registration order.
std::vector<HMODULE> ResourceModules();
// Sets or (with nullptr) clears the resource instance of a registered table.
void SetResourceInstance(HMODULE aModule, HMODULE aInstance);
// The table's resource instance, or the table itself when it has none.
HMODULE FindResourceHInstance(HMODULE aModule);

// The resource of that name and type in one table (names and types compare ignoring ASCII case);
// nullptr when it has none.
const TResourceEntry* FindResource(HMODULE aModule, const String& aName, const String& aType);

// A read-only stream over a resource's bytes.
class TResourceStream : public TCustomMemoryStream {
  QUILLARY_CLASS(TResourceStream, TCustomMemoryStream)
 public:
  // Raises EResNotFound when the table has no such resource.
  TResourceStream(HMODULE aModule, const String& aName, const String& aType);
  // Raises EStreamError: resources cannot be written.
  Int64 Write(const void* aBuffer, Int64 aCount) override;
};

// Makes a bitmap from a bitmap resource's bytes; 0 when it cannot. The caller owns the handle.
using TResourceBitmapDecoder = HBITMAP (*)(const Byte* aData, std::size_t aSize);
void SetResourceBitmapDecoder(TResourceBitmapDecoder aDecoder);
// A bitmap from the table's bitmap resource of that name; 0 when there is none, or no decoder.
HBITMAP LoadBitmapResource(HMODULE aModule, const String& aName);

}  // namespace quillary
