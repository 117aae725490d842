// Every script value class.
#pragma once

#include "script/values/vqValueDate.h"
#include "script/values/vqValueNumeric.h"
#include "script/values/vqValueText.h"
#include "script/values/vqValueVariant.h"
