// reportlib: the minimal report library (reports, sub-reports, modules and their templates, data
// pipelines, lookup lists, the component factory) and a label-like component for tests.
#pragma once

#include "core/corelib.h"
#include "reportlib/kwDataPipeline.h"
#include "reportlib/kwReport.h"
#include "reportlib/kwReportModule.h"
#include "reportlib/kwReportUtils.h"
#include "reportlib/kwTemplate.h"
#include "reportlib/kwTestLabel.h"
