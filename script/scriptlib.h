// scriptlib: the Talvo scripting runtime. A host program includes this header and links scriptlib.
#pragma once

#include "script/tokenizer/vqLngInf.h"
#include "script/tokenizer/vqParser.h"
#include "script/tokenizer/vqTypes.h"
