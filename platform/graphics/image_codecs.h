// BMP and PNG image data to and from a device context's surface. Image files are outside input:
// every header field is checked against the data that is there, and what does not fit raises
// EInvalidGraphic (never a crash, never a huge allocation the file does not back).
#pragma once

#include <vector>

#include "platform/base/types.h"
#include "platform/graphics/device_context.h"

namespace quillary {

// A BMP file (file header first). Uncompressed 1, 4, 8, 16, 24 and 32 bits per pixel and
// bit-field masks are read; the surface is resized to the image.
void ReadBMP(const Byte* aData, size_t aSize, TDeviceContext& aDC);
// 24 or 32 bits per pixel, bottom-up.
std::vector<Byte> WriteBMP(const TDeviceContext& aDC, Integer aBitsPerPixel);

void ReadPNG(const Byte* aData, size_t aSize, TDeviceContext& aDC);
// With an alpha channel only when some pixel is not opaque.
std::vector<Byte> WritePNG(const TDeviceContext& aDC);

}  // namespace quillary
