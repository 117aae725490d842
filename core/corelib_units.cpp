// corelib's units in start-up order; they shut down in reverse when the library unloads.
#include "core/kwEnum.h"
#include "core/kwDsIntf.h"
#include "platform/base/units.h"

namespace quillary {
namespace {

const TUnitEntry kCorelibUnits[] = {
    {"kwTypes", nullptr, nullptr},
    {"kwEnum", InitializeKwEnum, FinalizeKwEnum},
    {"kwDsIntf", InitializeKwDsIntf, FinalizeKwDsIntf},
};

QUILLARY_LIBRARY_UNITS(corelib, kCorelibUnits)

}  // namespace
}  // namespace quillary
