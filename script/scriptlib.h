// scriptlib: the Talvo scripting runtime. A host program includes this header and links scriptlib.
#pragma once

#include "script/vqLngInf.h"
#include "script/vqParser.h"
#include "script/vqTypes.h"
