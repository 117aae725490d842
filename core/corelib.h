// corelib: the core runtime, the printing services and the designer's toolbar and theme layer.
#pragma once

#include "platform/platform.h"
#include "core/kwCollectionBase.h"
#include "core/kwTypes.h"
#include "core/kwEnum.h"
#include "printing/font_package.h"
#include "printing/kwFontTables.h"
#include "printing/kwSSLUtils.h"
#include "printing/kwWinEmbedFont.h"
