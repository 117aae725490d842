// The text-measuring built-ins: extents in screen pixels. Without a font (nil) the measuring
// canvas's default font is used.
#include "script/library/vqFunctionGraphics.h"

#include "core/kwTypes.h"
#include "core/kwUnits.h"
#include "platform/graphics/graphics.h"

namespace quillary {

namespace {

// The font parameter: nil, or a live TFont; anything else is a run-time error.
const TFont* FontParam(const TvqSystemFunction& aCall) {
  TObject* object = vqCheckedObject(aCall.Param<TObject*>(0), aCall.ProgramName());
  if (object && !Is<TFont>(object))
    throw ECodeError(aCall.ProgramName() + u": " + object->ClassName() + u" is not a TFont");
  return static_cast<const TFont*>(object);
}

}  // namespace

void TvqTextWidthFunction::ExecuteFunction(TvqParamList*) {
  SetResult(kwGetSpTextWidth(FontParam(*this), Param<String>(1)));
}

void TvqTextHeightFunction::ExecuteFunction(TvqParamList*) {
  SetResult(kwGetSpTextHeight(FontParam(*this), Param<String>(1)));
}

void vqAddGraphicsFunctions() {
  TvqFunctionRegistry::AddFunction(u"TextWidth", TvqTextWidthFunction::Class());
  TvqFunctionRegistry::AddFunction(u"TextHeight", TvqTextHeightFunction::Class());
}

}  // namespace quillary
