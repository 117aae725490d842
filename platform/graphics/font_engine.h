// Glyph metrics and rendering through FreeType. One lock covers the FreeType library, its faces
// and the advance cache: text is measured and drawn from print threads as well as the main one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/types.h"

namespace quillary::fontengine {

struct TFaceMetrics {
  Integer EmPixels = 0;
  Integer Ascent = 0, Descent = 0, InternalLeading = 0, ExternalLeading = 0;
  Integer AveCharWidth = 0, MaxCharWidth = 0;
  Integer UnderlinePosition = 0, UnderlineThickness = 1, StrikeOutPosition = 0;
  bool Bold = false, Italic = false;
};

// aHeight as a font's height: negative the em size in pixels, positive the cell height, 0 a
// default. False when the file holds no face FreeType can read.
bool Metrics(const std::string& aFile, Integer aFaceIndex, Integer aHeight, TFaceMetrics& aMetrics);
// The sum of the glyphs' advances in whole pixels, without kerning; 0 without a face.
Integer TextWidth(const std::string& aFile, Integer aFaceIndex, Integer aHeight, const String& aText);
// Renders aText with its base line starting at (aX, aY); aEscapement in tenths of a degree,
// counter-clockwise. aPlot receives each pixel's coverage (1..255).
using TPlot = std::function<void(Integer aX, Integer aY, uint8_t aCoverage)>;
void RenderText(const std::string& aFile, Integer aFaceIndex, Integer aHeight, Integer aEscapement,
                const String& aText, double aX, double aY, const TPlot& aPlot);
// The advance of the whole text as a vector in pixels (screen axes, y down).
void TextAdvance(const std::string& aFile, Integer aFaceIndex, Integer aHeight, Integer aEscapement,
                 const String& aText, double& aDX, double& aDY);

// Unit shut-down: closes the faces and the library.
void Finalize();

}  // namespace quillary::fontengine
