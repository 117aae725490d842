// corelib's units in start-up order; they shut down in reverse when the library unloads.
#include "core/kwDisplayFormat.h"
#include "core/kwEnum.h"
#include "core/kwRTTIClasses.h"
#include "core/kwLanguage.h"
#include "core/kwUtilsLanguage.h"
#include "core/kwUtilsFormat.h"
#include "platform/base/units.h"

namespace quillary {

// From the generated source of resources/corelib.txt.
void InitializeStringTable_corelib();
void FinalizeStringTable_corelib();

namespace {

const TUnitEntry kCorelibUnits[] = {
    {"kwTypes", nullptr, nullptr},
    {"kwEnum", InitializeKwEnum, FinalizeKwEnum},
    {"kwRTTI", InitializeKwRTTI, FinalizeKwRTTI},
    {"kwResourceStrings", InitializeStringTable_corelib, FinalizeStringTable_corelib},
    {"kwUtilsLanguage", InitializeKwUtilsLanguage, FinalizeKwUtilsLanguage},
    {"kwLanguage", nullptr, FinalizeKwLanguage},
    {"kwUtilsFormat", InitializeKwUtilsFormat, nullptr},
    {"kwDisplayFormat", InitializeKwDisplayFormat, FinalizeKwDisplayFormat},
};

QUILLARY_LIBRARY_UNITS(corelib, kCorelibUnits)

}  // namespace
}  // namespace quillary
