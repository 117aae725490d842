// The platform layer's units in start-up order; they shut down in reverse when the library unloads.
#include "platform/base/units.h"

namespace quillary {
namespace {

const TUnitEntry kPlatformUnits[] = {
    {"Base", nullptr, nullptr},
};

QUILLARY_LIBRARY_UNITS(platform, kPlatformUnits)

}  // namespace
}  // namespace quillary
