// The platform layer's units in start-up order; they shut down in reverse when the library unloads.
#include "platform/base/units.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/device_context.h"
#include "platform/graphics/graphics.h"
#include "platform/print/print_backend.h"

namespace quillary {
namespace {

const TUnitEntry kPlatformUnits[] = {
    {"Base", nullptr, nullptr},
    {"GraphicsFonts", nullptr, FinalizeGraphicsFonts},
    {"Colors", InitializeColors, FinalizeColors},
    {"Graphics", InitializeGraphics, FinalizeGraphics},
    {"PrintBackend", InitializePrintBackend, FinalizePrintBackend},
};

QUILLARY_LIBRARY_UNITS(platform, kPlatformUnits)

}  // namespace
}  // namespace quillary
