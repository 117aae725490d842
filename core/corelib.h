// corelib: the core runtime, the printing services and the designer's toolbar and theme layer.
#pragma once

#include "platform/platform.h"
#include "core/kwTypes.h"
#include "core/kwCollectionComponents.h"
#include "core/kwCharacter.h"
#include "core/kwMath.h"
#include "core/kwStrUtils.h"
#include "core/kwInterfacedObject.h"
#include "core/kwUtilsNaming.h"
#include "core/kwCollectionBase.h"
#include "core/kwEnum.h"
#include "core/kwUtilsStreams.h"
