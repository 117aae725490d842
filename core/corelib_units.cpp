// corelib's units in start-up order; they shut down in reverse when the library unloads.
#include "core/kwUtilsFormat.h"
#include "platform/base/units.h"

namespace quillary {
namespace {

const TUnitEntry kCorelibUnits[] = {
    {"kwTypes", nullptr, nullptr},
    {"kwUtilsFormat", InitializeKwUtilsFormat, nullptr},
};

QUILLARY_LIBRARY_UNITS(corelib, kCorelibUnits)

}  // namespace
}  // namespace quillary
