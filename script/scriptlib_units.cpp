// scriptlib's units in start-up order; they shut down in reverse when the library unloads.
#include "platform/base/units.h"
#include "script/statements/vqStatem.h"
#include "script/tokenizer/vqLngInf.h"
#include "script/binding/vqClsVal.h"
#include "script/binding/vqObjectRTTI.h"
#include "script/tokenizer/vqParser.h"
#include "script/library/vqFunction.h"
#include "script/modules/vqProgramStorage.h"
#include "script/values/vqConsts.h"

namespace quillary {

// From the generated source of resources/scriptlib.txt.
void InitializeStringTable_scriptlib();
void FinalizeStringTable_scriptlib();

namespace {

// Each row holds a unit name with its start and stop routines. The string table stands first, so
// it is ready before the other units start and goes after them. The null pair of vqTypes means
// there is nothing to run for it. A new unit belongs below the units its start routine uses.
const TUnitEntry kScriptlibUnits[] = {
    {"vqResourceStrings", InitializeStringTable_scriptlib, FinalizeStringTable_scriptlib},
    {"vqTypes", nullptr, nullptr},
    {"vqLngInf", InitializeVqLngInf, FinalizeVqLngInf},
    {"vqParser", InitializeVqParser, FinalizeVqParser},
    {"vqConst", InitializeVqConst, FinalizeVqConst},
    {"vqStatem", InitializeVqStatem, FinalizeVqStatem},
    {"vqClsVal", InitializeVqClsVal, FinalizeVqClsVal},
    {"vqFunction", InitializeVqFunction, FinalizeVqFunction},
    {"vqObjectRTTI", InitializeVqObjectRTTI, FinalizeVqObjectRTTI},
    {"vqCodeModule", InitializeVqCodeModule, FinalizeVqCodeModule},
};

// Registers the table under the library's name; the names in it are visible in this source only.
QUILLARY_LIBRARY_UNITS(scriptlib, kScriptlibUnits)

}  // namespace
}  // namespace quillary
