#include "core/kwUtilsResources.h"

namespace quillary {
namespace {

// The tables to search for one loaded library: its resource instance first, then itself.
template <class F>
bool ForEachTable(F&& aVisit) {
  for (HMODULE module : ResourceModules()) {
    HMODULE instance = FindResourceHInstance(module);
    if (instance != module && aVisit(instance)) return true;
    if (aVisit(module)) return true;
  }
  return false;
}

}  // namespace

bool kwFindResource(const String& aName, const String& aResType, HMODULE& aModule) {
  return ForEachTable([&](HMODULE m) {
    if (!FindResource(m, aName, aResType)) return false;
    aModule = m;
    return true;
  });
}

TResourceStream* kwImageStreamFromResource(const String& aName) {
  HMODULE module = nullptr;
  if (!kwFindResource(aName, RT_RCDATA, module)) return nullptr;
  return NewObject<TResourceStream>(module, aName, String(RT_RCDATA));
}

HBITMAP kwBitmapFromResource(const String& aName) {
  HBITMAP bitmap = 0;
  ForEachTable([&](HMODULE m) {
    bitmap = LoadBitmapResource(m, aName);
    return bitmap != 0;
  });
  return bitmap;
}

}  // namespace quillary
