// Feeds arbitrary bytes to the BMP and PNG readers. A file may load or be refused with
// EInvalidGraphic; anything else (a crash, a leak, another exception, a huge allocation) is a
// finding.
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

using namespace quillary;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  for (bool png : {false, true}) {
    TDeviceContext dc;
    try {
      if (png)
        ReadPNG(aData, aSize, dc);
      else
        ReadBMP(aData, aSize, dc);
    } catch (const EInvalidGraphic&) {
    }
  }
  return 0;
}
