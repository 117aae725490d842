// A host program of corelib: it includes the umbrella header, links the library and calls no
// set-up routine. The enumerated types are registered by the time main runs.
#include <cstdio>

#include "core/corelib.h"

using namespace quillary;

int main() {
  std::printf("registered enumerated types: %d\n", static_cast<int>(vqEnumTypes()->Count()));

  String typeName;
  Integer ord = 0;
  if (!vqIsEnumValue(u"utInches", typeName, ord)) {
    std::printf("utInches is not a registered value\n");
    return 1;
  }
  std::printf("utInches is %s %d\n", UTF8Encode(typeName).c_str(), static_cast<int>(ord));
  return 0;
}
