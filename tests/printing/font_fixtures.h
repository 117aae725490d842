// Font files for the font tests: the system's DejaVu faces and a collection made from two of them.
#pragma once

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/base/types.h"

namespace quillary::testing {

inline const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const kDejaVuSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// A file that cannot be opened gives an empty vector rather than an error, so a missing font has
// to be noticed by the caller.
inline std::vector<Byte> ReadFileBytes(const std::string& aName) {
  std::ifstream file(aName, std::ios::binary);
  return std::vector<Byte>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& aName, const std::vector<Byte>& aData) {
  std::ofstream(aName, std::ios::binary).write(reinterpret_cast<const char*>(aData.data()), aData.size());
}

// The index is not checked: at + 3 must still lie inside d.
inline Cardinal GetBE32(const std::vector<Byte>& d, std::size_t at) {
  return Cardinal(d[at]) << 24 | Cardinal(d[at + 1]) << 16 | Cardinal(d[at + 2]) << 8 | d[at + 3];
}
inline void PutBE32(std::vector<Byte>& d, Cardinal v) {
  for (int s = 24; s >= 0; s -= 8) d.push_back(Byte(v >> s));
}
inline void PutBE16(std::vector<Byte>& d, Word v) {
  d.push_back(Byte(v >> 8));
  d.push_back(Byte(v));
}

// The tables of a single-face font file by tag.
inline std::map<std::string, std::vector<Byte>> SfntTables(const std::vector<Byte>& aFont) {
  std::map<std::string, std::vector<Byte>> tables;
  Word count = Word(aFont[4] << 8 | aFont[5]);
  for (Word i = 0; i < count; ++i) {
    // Records of 16 bytes follow the 12-byte header, so record 2 starts at 44. A record holds tag,
    // checksum, offset and length; the checksum at entry + 4 is passed over because MakeCollection
    // computes its own.
    std::size_t entry = 12 + std::size_t(i) * 16;
    std::string tag(reinterpret_cast<const char*>(&aFont[entry]), 4);
    Cardinal offset = GetBE32(aFont, entry + 8), length = GetBE32(aFont, entry + 12);
    // Offsets count from the start of the file, not from the table directory.
    tables[tag].assign(aFont.begin() + offset, aFont.begin() + offset + length);
  }
  return tables;
}

// A Windows-platform "name" table that names the family aFamily.
inline std::vector<Byte> NameTable(const std::string& aFamily) {
  std::string postscript;
  for (char c : aFamily)
    if (c != ' ') postscript += c;
  // Name records have to stand in ascending id order. A PostScript name may hold no spaces, so
  // "Test Sans" becomes "TestSans-Book".
  const std::pair<Word, std::string> names[] = {
      {1, aFamily}, {2, "Book"}, {4, aFamily + " Book"}, {6, postscript + "-Book"}};
  std::vector<Byte> table, storage;
  PutBE16(table, 0);
  PutBE16(table, Word(std::size(names)));
  // The strings start after the 6-byte header and four 12-byte records, at offset 54.
  PutBE16(table, Word(6 + 12 * std::size(names)));
  for (const auto& [id, text] : names) {
    PutBE16(table, 3);
    PutBE16(table, 1);
    PutBE16(table, 0x409);
    PutBE16(table, id);
    PutBE16(table, Word(text.size() * 2));
    // Taken before the text is appended, the size of storage is this string's offset within it.
    PutBE16(table, Word(storage.size()));
    // Putting a zero byte before each character gives UTF-16BE as long as the family name is plain
    // ASCII.
    for (char c : text) PutBE16(storage, Byte(c));
  }
  table.insert(table.end(), storage.begin(), storage.end());
  return table;
}

// A TrueType collection of the given faces, each renamed to its family name.
inline std::vector<Byte> MakeCollection(const std::vector<std::pair<std::string, std::string>>& aFaces) {
  std::vector<std::map<std::string, std::vector<Byte>>> faces;
  for (const auto& [file, family] : aFaces) {
    faces.push_back(SfntTables(ReadFileBytes(file)));
    faces.back()["name"] = NameTable(family);
  }
  std::vector<Byte> out;
  PutBE32(out, 0x74746366);  // 'ttcf'
  PutBE32(out, 0x00010000);
  PutBE32(out, Cardinal(faces.size()));
  std::size_t offsetsAt = out.size();
  // The face offsets get their room now and their values in the loop, since a face's position is
  // known only once the faces before it are written.
  out.resize(out.size() + 4 * faces.size());
  for (std::size_t f = 0; f < faces.size(); ++f) {
    std::size_t face = out.size();
    for (int s = 24, k = 0; s >= 0; s -= 8, ++k) out[offsetsAt + 4 * f + k] = Byte(face >> s);
    const auto& tables = faces[f];
    PutBE32(out, 0x00010000);
    Word count = Word(tables.size());
    // The loop finds the largest power of two not above count, and its exponent. For 19 tables
    // these are 16 and 4, so the four fields written are 19, 256, 4 and 48.
    Word power = 1, selector = 0;
    while (power * 2 <= count) power *= 2, ++selector;
    PutBE16(out, count);
    PutBE16(out, Word(power * 16));
    PutBE16(out, selector);
    PutBE16(out, Word(count * 16 - power * 16));
    std::size_t directory = out.size();
    out.resize(out.size() + 16 * count);
    std::size_t k = 0;
    // The map yields the tags in byte order, the order a reader's binary search of the directory
    // relies on.
    for (const auto& [tag, data] : tables) {
      while (out.size() % 4) out.push_back(0);
      std::vector<Byte> entry(tag.begin(), tag.end());
      Cardinal sum = 0;
      // The checksum adds big-endian 32-bit words and wraps on overflow; a short last word counts
      // as if padded with zeros.
      for (std::size_t i = 0; i < data.size(); ++i) sum += Cardinal(data[i]) << (24 - 8 * (i % 4));
      PutBE32(entry, sum);
      // The offset counts from the start of the whole collection, not of this face, and is taken
      // after the padding so that it points at the table's first byte.
      PutBE32(entry, Cardinal(out.size()));
      PutBE32(entry, Cardinal(data.size()));
      std::copy(entry.begin(), entry.end(), out.begin() + directory + 16 * k++);
      out.insert(out.end(), data.begin(), data.end());
    }
    while (out.size() % 4) out.push_back(0);
  }
  return out;
}

}  // namespace quillary::testing
