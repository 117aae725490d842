// reportlib's units in start-up order; they shut down in reverse when the library unloads.
#include <vector>

#include "platform/base/units.h"
#include "reportlib/reportlib.h"

namespace quillary {
namespace {

// Classes that streams create by name. Built on each call: the unit table runs before this file's
// statics are initialised.
std::vector<const MetaClass*> StreamedClassList() {
  return {&TkwReport::StaticClass(),
          &TkwChildReport::StaticClass(),
          &TkwSubReport::StaticClass(),
          &TkwReportModule::StaticClass(),
          &TkwReportModuleTemplate::StaticClass(),
          &TkwDataPipeline::StaticClass(),
          &TkwTestLabel::StaticClass()};
}

void InitializeKwReport() {
  for (const MetaClass* c : StreamedClassList()) RegisterClass(*c);
  vqRegisterRTTI(TvqTkwCustomReportRTTI::Class());
  vqRegisterRTTI(TvqTkwTestLabelRTTI::Class());
}

void FinalizeKwReport() {
  vqUnRegisterRTTI(TvqTkwTestLabelRTTI::Class());
  vqUnRegisterRTTI(TvqTkwCustomReportRTTI::Class());
  for (const MetaClass* c : StreamedClassList()) UnRegisterClass(*c);
}

const TUnitEntry kReportlibUnits[] = {
    {"kwReport", InitializeKwReport, FinalizeKwReport},
};

QUILLARY_LIBRARY_UNITS(reportlib, kReportlibUnits)

}  // namespace
}  // namespace quillary
