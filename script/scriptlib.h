// scriptlib: the Talvo scripting runtime. A host program includes this header and links scriptlib.
#pragma once

#include "script/binding/vqClsMan.h"
#include "script/binding/vqClsVal.h"
#include "script/compiler/vqClass.h"
#include "script/compiler/vqClassNames.h"
#include "script/compiler/vqClassProgram.h"
#include "script/compiler/vqComm.h"
#include "script/compiler/vqRelatv.h"
#include "script/statements/vqExpr.h"
#include "script/statements/vqStatem.h"
#include "script/tokenizer/vqLngInf.h"
#include "script/tokenizer/vqParser.h"
#include "script/tokenizer/vqTypes.h"
#include "script/values/vqClassValue.h"
#include "script/values/vqConsts.h"
#include "script/values/vqValue.h"
