// The built-ins of text measuring (category Graphics), in registration order.
#pragma once

#include "script/library/vqFunction.h"

namespace quillary {

QUILLARY_BUILTIN(TextWidth, TvqGraphicsFunction, "function TextWidth(aFont: TFont; aText: String): Integer;",
                 true, true)
QUILLARY_BUILTIN(TextHeight, TvqGraphicsFunction,
                 "function TextHeight(aFont: TFont; aText: String): Integer;", true, true)

}  // namespace quillary
