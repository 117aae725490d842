// The naming and date routines used by the communicator: the kwUtilsRTL namespace of
// kwUtilsNaming.h and kwUtilsDates.h.
#pragma once

#include "core/kwUtilsDates.h"
#include "core/kwUtilsNaming.h"
