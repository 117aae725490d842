// corelib's units in start-up order; they shut down in reverse when the library unloads.
#include "core/kwComm.h"
#include "core/kwDisplayFormat.h"
#include "core/kwDsIntf.h"
#include "core/kwEnum.h"
#include "core/kwFileUtils.h"
#include "core/kwIniStorage.h"
#include "core/kwLanguage.h"
#include "core/kwRTTIClasses.h"
#include "core/kwRelatv.h"
#include "core/kwTreeNode.h"
#include "core/kwUtilsFormat.h"
#include "core/kwUtilsHost.h"
#include "core/kwUtilsLanguage.h"
#include "core/kwUtilsPersistent.h"
#include "core/kwUtilsResources.h"
#include "designer-ui/kwTBXOfficeSchemes.h"
#include "designer-ui/kwTBXThemes.h"
#include "designer-ui/kwToolResources.h"
#include "designer-ui/kwToolWindows.h"
#include "platform/base/units.h"
#include "printing/kwPrintrList.h"
#include "printing/kwPrintr.h"
#include "printing/kwSSLUtils.h"

namespace quillary {

// From the generated source of resources/corelib.txt.
void InitializeStringTable_corelib();
// These functions are defined in another source, so their declarations must stay outside the
// unnamed namespace below; inside it they would name different, local functions and the link would
// fail.
void FinalizeStringTable_corelib();
// From the generated source of the resources embedded into corelib.
void InitializeResources_corelib();
void FinalizeResources_corelib();

namespace {

// Each row holds a name, a start-up function and a shutdown function, with nullptr where there is
// nothing to run. Row order is a dependency order: a unit belongs below those its functions use.
// The string table, for example, is set up before kwUtilsLanguage and taken down after it. A row
// with only a finalizer, such as kwLanguage, still needs the right place, because that decides
// when it is finalized. Names need not match the functions: "kwPrintr" runs
// InitializeKwPrintrList, while "kwPrintrJob" runs InitializeKwPrintr.
const TUnitEntry kCorelibUnits[] = {
    {"kwTypes", nullptr, nullptr},
    {"kwEnum", InitializeKwEnum, FinalizeKwEnum},
    {"kwRTTI", InitializeKwRTTI, FinalizeKwRTTI},
    {"kwResourceStrings", InitializeStringTable_corelib, FinalizeStringTable_corelib},
    {"kwUtilsLanguage", InitializeKwUtilsLanguage, FinalizeKwUtilsLanguage},
    {"kwLanguage", nullptr, FinalizeKwLanguage},
    {"kwSSLUtils", nullptr, FinalizeKwSSLUtils},
    {"kwUtilsFormat", InitializeKwUtilsFormat, nullptr},
    {"kwDisplayFormat", InitializeKwDisplayFormat, FinalizeKwDisplayFormat},
    {"kwDsIntf", InitializeKwDsIntf, FinalizeKwDsIntf},
    {"kwComm", InitializeKwComm, FinalizeKwComm},
    {"kwRelatv", InitializeKwRelatv, FinalizeKwRelatv},
    {"kwTreeNode", InitializeKwTreeNode, FinalizeKwTreeNode},
    {"kwPrintr", InitializeKwPrintrList, FinalizeKwPrintrList},
    {"kwPrintrJob", InitializeKwPrintr, FinalizeKwPrintr},
    {"kwUtilsPersistent", InitializeKwUtilsPersistent, FinalizeKwUtilsPersistent},
    {"kwResources", InitializeResources_corelib, FinalizeResources_corelib},
    {"kwUtilsResources", InitializeKwUtilsResources, FinalizeKwUtilsResources},
    {"kwFileUtils", nullptr, FinalizeKwFileUtils},
    {"kwUtilsHost", InitializeKwUtilsHost, FinalizeKwUtilsHost},
    {"kwIniStorage", InitializeKwIniStorage, FinalizeKwIniStorage},
    {"kwTBXThemes", InitializeKwTBXThemes, FinalizeKwTBXThemes},
    {"kwToolResources", InitializeKwToolResources, FinalizeKwToolResources},
    {"kwTBXOfficeSchemes", nullptr, FinalizeKwTBXOfficeSchemes},
    {"kwToolbarTBX", nullptr, FinalizeKwToolbarTBX},
};

// Hands the table to the platform's unit mechanism under the library name corelib. Including a
// unit's header above isn't enough: without a row in the table, its functions aren't run from
// here.
QUILLARY_LIBRARY_UNITS(corelib, kCorelibUnits)

}  // namespace
}  // namespace quillary
