/*
 * Reads big-endian sfnt font data by copying fixed-size records out of the buffer, and supplies
 * the memory calls and the table holder that go with it. kwFontTableDirectory finds a table by its
 * tag; the name and glyph count readers start from the entry it answers and give up when its
 * length is zero. The readers keep nothing between calls and work on the caller's buffer alone.
 */
#include "printing/kwFontTables.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include "platform/base/exceptions.h"

namespace quillary {
namespace {

// Copies a record out of the data when it lies wholly inside it.
template <class T>
bool ReadRecord(const void* aData, Int64 aSize, Int64 aAt, T& aRecord) {
  // The room is compared by subtraction, so no sum can overflow: in 20 bytes of data a 16-byte
  // record fits at 4 but not at 5.
  if (!aData || aAt < 0 || aSize < 0 || aAt > aSize || Int64(sizeof(T)) > aSize - aAt) return false;
  std::memcpy(&aRecord, static_cast<const Byte*>(aData) + aAt, sizeof(T));
  return true;
}

}  // namespace

Word kwSwapShort(Word aValue) {
  if constexpr (std::endian::native == std::endian::big) return aValue;
  return Word(aValue << 8 | aValue >> 8);
}

Cardinal kwSwapLong(Cardinal aValue) {
  if constexpr (std::endian::native == std::endian::big) return aValue;
  return aValue << 24 | (aValue & 0xFF00) << 8 | (aValue >> 8 & 0xFF00) | aValue >> 24;
}

TT_TABLE_DIRECTORY kwFontTableDirectory(const void* aData, Int64 aSize, const String& aTag) {
  TT_TABLE_DIRECTORY missing{};
  TT_OFFSET_TABLE header;
  if (!ReadRecord(aData, aSize, 0, header)) return missing;
  Word count = kwSwapShort(header.uNumOfTables);
  for (Word i = 0; i < count; ++i) {
    TT_TABLE_DIRECTORY entry;
    if (!ReadRecord(aData, aSize, Int64(sizeof header) + Int64(i) * Int64(sizeof entry), entry)) break;
    if (aTag.size() != 4) continue;
    bool same = true;
    // The cast to Byte keeps tag bytes above 127 from turning negative before they widen.
    for (int k = 0; k < 4; ++k) same = same && Char(Byte(entry.szTag[k])) == aTag[k];
    if (!same) continue;
    entry.uOffset = kwSwapLong(entry.uOffset);
    entry.uLength = kwSwapLong(entry.uLength);
    if (Int64(entry.uOffset) > aSize || Int64(entry.uLength) > aSize - Int64(entry.uOffset)) return missing;
    return entry;
  }
  return missing;
}

AnsiString kwFontNameFromFile(const void* aData, Int64 aSize) {
  TT_TABLE_DIRECTORY dir = kwFontTableDirectory(aData, aSize, u"name");
  if (dir.uLength == 0) return {};
  Int64 table = dir.uOffset;
  Int64 tableEnd = table + dir.uLength;
  TT_NAME_TABLE_HEADER header;
  // Reads are bounded by the end of the table, not of the file, so a wrong record count cannot run
  // on into the next table.
  if (!ReadRecord(aData, tableEnd, table, header)) return {};
  Word count = kwSwapShort(header.uNRCount);
  Int64 storage = table + kwSwapShort(header.uStorageOffset);
  for (Word i = 0; i < count; ++i) {
    TT_NAME_RECORD record;
    if (!ReadRecord(aData, tableEnd, table + Int64(sizeof header) + Int64(i) * Int64(sizeof record), record))
      break;
    if (kwSwapShort(record.uNameID) != 1) continue;
    Int64 at = storage + kwSwapShort(record.uStringOffset);
    Int64 length = kwSwapShort(record.uStringLength);
    if (length == 0 || at > tableEnd || length > tableEnd - at) continue;
    AnsiString name(static_cast<const char*>(aData) + at, std::size_t(length));
    // UTF-16 names hold a zero high byte for each Latin letter: the bytes 00 41 00 72 come out as
    // "Ar".
    kwRemoveNull(name);
    return name;
  }
  return {};
}

Integer kwGlyphCountFromFile(const void* aData, Int64 aSize) {
  TT_TABLE_DIRECTORY dir = kwFontTableDirectory(aData, aSize, u"maxp");
  Word glyphs;
  // numGlyphs follows the 32-bit version; a "maxp" of version 0.5 holds only these six bytes.
  if (dir.uLength < 6 || !ReadRecord(aData, aSize, Int64(dir.uOffset) + 4, glyphs)) return 0;
  return kwSwapShort(glyphs);
}

void kwRemoveNull(AnsiString& aText) {
  std::erase(aText, '\0');
}

Pointer kwAllocMem(Int64 aSize) {
  if (aSize < 0) throw EOutOfMemory(u"Out of memory");
  // A size of zero still asks for one byte, so a null result can only mean failure.
  Pointer p = std::calloc(aSize > 0 ? std::size_t(aSize) : 1, 1);
  if (!p) throw EOutOfMemory(u"Out of memory");
  return p;
}

Pointer kwReAllocMem(Pointer aMemory, Int64 aSize) {
  if (aSize < 0) throw EOutOfMemory(u"Out of memory");
  // If this fails, the old block is still valid and still the caller's. Bytes gained by growing
  // are not cleared, unlike those from kwAllocMem.
  Pointer p = std::realloc(aMemory, aSize > 0 ? std::size_t(aSize) : 1);
  if (!p) throw EOutOfMemory(u"Out of memory");
  return p;
}

void kwFreeMem(Pointer aMemory) {
  std::free(aMemory);
}

TkwFontTableData::TkwFontTableData() : FTableData(new TMemoryStream) {}

TkwFontTableData::~TkwFontTableData() {
  delete FTableData;
}

String TkwFontTableData::TableName() const {
  String name(4, u'\0');
  for (int k = 0; k < 4; ++k) name[k] = Char(Byte(FTableDir.szTag[k]));
  return name;
}

}  // namespace quillary
