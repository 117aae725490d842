// corelib: the core runtime, the printing services and the designer's toolbar and theme layer.
#pragma once

#include "platform/platform.h"
#include "core/kwTypes.h"
#include "core/kwEnum.h"
#include "core/kwUtilsText.h"
