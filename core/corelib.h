// corelib: the core runtime, the printing services and the designer's toolbar and theme layer.
#pragma once

#include "platform/platform.h"
#include "core/kwTypes.h"
#include "core/kwUtilsFormat.h"
#include "core/kwEnum.h"
