// Readers of the sfnt structures of TrueType and OpenType font files: the table directory, the
// family name and the glyph count, plus a holder for one table. All multi-byte values in font files
// are big-endian. Every offset and length is checked against the data size; whatever lies outside
// the data counts as missing.
#pragma once

#include "platform/base/object.h"
#include "platform/base/types.h"
#include "platform/classes/streams.h"

namespace quillary {

#pragma pack(push, 1)
struct TT_OFFSET_TABLE {
  Word uMajorVersion;
  Word uMinorVersion;
  Word uNumOfTables;
  Word uSearchRange;
  Word uEntrySelector;
  Word uRangeShift;
};

struct TT_TABLE_DIRECTORY {
  char szTag[4];
  Cardinal uCheckSum;
  Cardinal uOffset;
  Cardinal uLength;
};

struct TT_NAME_TABLE_HEADER {
  Word uFSelector;
  Word uNRCount;
  Word uStorageOffset;
};

struct TT_NAME_RECORD {
  Word uPlatformID;
  Word uEncodingID;
  Word uLanguageID;
  Word uNameID;
  Word uStringLength;
  Word uStringOffset;
};

struct TT_MAXP_TABLE {
  Cardinal version;
  Word numGlyphs;
  Word maxPoints;
  Word maxContours;
  Word maxComponentPoints;
  Word maxComponentContours;
  Word maxZones;
  Word maxTwilightPoints;
  Word maxStorage;
  Word maxFunctionDefs;
  Word maxInstructionDefs;
  Word maxStackElements;
  Word maxSizeOfInstructions;
  Word maxComponentElements;
  Word maxComponentDepth;
};
#pragma pack(pop)

static_assert(sizeof(TT_OFFSET_TABLE) == 12 && sizeof(TT_TABLE_DIRECTORY) == 16 &&
              sizeof(TT_NAME_TABLE_HEADER) == 6 && sizeof(TT_NAME_RECORD) == 12 &&
              sizeof(TT_MAXP_TABLE) == 32);

// Between file byte order and host order.
Word kwSwapShort(Word aValue);
Cardinal kwSwapLong(Cardinal aValue);

// The directory entry of the table aTag, with uOffset and uLength in host order and uCheckSum as
// stored; all zeros when the table is not there or lies outside the data.
TT_TABLE_DIRECTORY kwFontTableDirectory(const void* aData, Int64 aSize, const String& aTag);
// The family name of the font (the first non-empty name record with name id 1), zero bytes removed;
// empty without one.
AnsiString kwFontNameFromFile(const void* aData, Int64 aSize);
// numGlyphs of the "maxp" table; 0 without one.
Integer kwGlyphCountFromFile(const void* aData, Int64 aSize);
// Deletes every zero byte of the text.
void kwRemoveNull(AnsiString& aText);

// Font files and subsets handed out are allocated here and freed by the caller with kwFreeMem.
// kwAllocMem answers zero-filled memory.
Pointer kwAllocMem(Int64 aSize);
Pointer kwReAllocMem(Pointer aMemory, Int64 aSize);
void kwFreeMem(Pointer aMemory);

// One table of a font: its directory entry (kept in file byte order) and its bytes.
class TkwFontTableData : public TObject {
  QUILLARY_CLASS(TkwFontTableData, TObject)
 public:
  TkwFontTableData();
  ~TkwFontTableData() override;
  // The holder owns its stream: it is not copied.
  TkwFontTableData(const TkwFontTableData&) = delete;
  TkwFontTableData& operator=(const TkwFontTableData&) = delete;

  const TT_TABLE_DIRECTORY& TableDir() const { return FTableDir; }
  void SetTableDir(const TT_TABLE_DIRECTORY& aValue) { FTableDir = aValue; }
  TMemoryStream& TableData() const { return *FTableData; }
  String TableName() const;
  Cardinal TableOffset() const { return kwSwapLong(FTableDir.uOffset); }
  void SetTableOffset(Cardinal aValue) { FTableDir.uOffset = kwSwapLong(aValue); }
  Cardinal TableSize() const { return kwSwapLong(FTableDir.uLength); }

 private:
  TT_TABLE_DIRECTORY FTableDir{};
  TMemoryStream* FTableData;
};

}  // namespace quillary
