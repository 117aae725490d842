// The device context as far as font data goes: it holds the selected font and reads that font's
// file, which fontconfig finds from the family and style.
#pragma once

#include <string>
#include <vector>

#include "platform/base/types.h"

namespace quillary {

// The answer of GetFontData when the table or the font is not there.
inline constexpr Cardinal GDI_ERROR = 0xFFFFFFFF;

class TDeviceContext {
 public:
  TDeviceContext() = default;
  TDeviceContext(const TDeviceContext&) = delete;
  TDeviceContext& operator=(const TDeviceContext&) = delete;

  // Selects the font that matches best; an unknown family gets fontconfig's substitute, as on any
  // desktop. An empty family deselects the font.
  void SelectFont(const String& aFamily, bool aBold = false, bool aItalic = false);

  const String& FontFamily() const { return FFamily; }
  bool FontBold() const { return FBold; }
  bool FontItalic() const { return FItalic; }
  // The file of the selected font and the face of it in a collection; empty and 0 without a font.
  const std::string& FontFileName() const { return FFileName; }
  Integer FontFaceIndex() const { return FFaceIndex; }

  // The bytes of the font file, read at the first use; empty when the file cannot be read.
  const std::vector<Byte>& FontFileData() const;

 private:
  String FFamily;
  bool FBold = false;
  bool FItalic = false;
  std::string FFileName;
  Integer FFaceIndex = 0;
  mutable bool FLoaded = false;
  mutable std::vector<Byte> FData;
};

using HDC = TDeviceContext*;

// The table tag as GetFontData takes it: the first character in the lowest byte.
constexpr Cardinal MakeFontTableTag(const char (&aTag)[5]) {
  return Cardinal(Byte(aTag[0])) | Cardinal(Byte(aTag[1])) << 8 | Cardinal(Byte(aTag[2])) << 16 |
         Cardinal(Byte(aTag[3])) << 24;
}

// Copies font data of the font selected into aDC. aTable 0 is the whole font file, "ttcf" the whole
// collection (only for a font from one), any other tag that table of the selected face. With no
// buffer or a zero length the answer is the number of bytes available from aOffset; else the
// bytes copied. GDI_ERROR when there is no font, no such table, or aOffset lies beyond it.
Cardinal GetFontData(HDC aDC, Cardinal aTable, Cardinal aOffset, void* aBuffer, Cardinal aLength);

// Makes the fonts of a file available to font selection in this process; 0 when the file holds
// no font fontconfig can read.
Integer AddFontResource(const String& aFileName);

// Unit shut-down: releases fontconfig's configuration and caches.
void FinalizeGraphicsFonts();

}  // namespace quillary
