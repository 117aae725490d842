// Turns a text pixel map into a 24-bit BMP file.
//   glyph_gen <map.txt> <out.bmp>
// The map: lines "c RRGGBB" give the colour of character c, then one line per pixel row, top row
// first, one character per pixel; '#' starts a comment line. Every row has the same length.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

int Fail(const std::string& aFile, int aLine, const std::string& aWhat) {
  std::cerr << aFile << ":" << aLine << ": " << aWhat << "\n";
  return 1;
}

// Low byte first, as BMP fields need, whatever the host's byte order. Put32 builds on this:
// 0x11223344 becomes 44 33 22 11.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8 & 0xFF);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: glyph_gen <map.txt> <out.bmp>\n";
    return 2;
  }
  const std::string in = argv[1];
  std::ifstream file(in);
  if (!file) return Fail(in, 0, "cannot open");
  std::map<char, uint32_t> palette;
  std::vector<std::string> rows;
  std::string line;
  int number = 0;
  while (std::getline(file, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // Colour lines count only until the first pixel row; after that, a line of this shape is read
    // as pixels.
    if (rows.empty() && line.size() == 8 && line[1] == ' ') {
      try {
        palette[line[0]] = static_cast<uint32_t>(std::stoul(line.substr(2), nullptr, 16));
      } catch (...) {
        return Fail(in, number, "bad colour");
      }
      continue;
    }
    if (!rows.empty() && line.size() != rows[0].size()) return Fail(in, number, "rows differ in length");
    // Checking here means the palette[c] lookup below always finds an entry and never inserts a
    // black one.
    for (char c : line)
      if (!palette.count(c)) return Fail(in, number, std::string("no colour for '") + c + "'");
    rows.push_back(line);
  }
  if (rows.empty()) return Fail(in, number, "no pixels");
  const uint32_t width = static_cast<uint32_t>(rows[0].size()), height = static_cast<uint32_t>(rows.size());
  // BMP rows are padded to a multiple of 4 bytes: width 3 needs 9 bytes, and (9 + 3) / 4 * 4 gives
  // 12.
  const uint32_t stride = (width * 3 + 3) / 4 * 4;
  std::vector<uint8_t> bmp;
  bmp.push_back('B');
  bmp.push_back('M');
  // The pixels start at byte 54, after a 14-byte file header and a 40-byte info header.
  Put32(bmp, 54 + stride * height);
  Put32(bmp, 0);
  Put32(bmp, 54);
  Put32(bmp, 40);
  Put32(bmp, width);
  // A positive height declares bottom-up rows, so the pixel loop must run from the last row to the
  // first.
  Put32(bmp, height);
  Put16(bmp, 1);
  Put16(bmp, 24);
  Put32(bmp, 0);
  Put32(bmp, stride * height);
  Put32(bmp, 3780);
  Put32(bmp, 3780);
  Put32(bmp, 0);
  Put32(bmp, 0);
  for (uint32_t y = height; y-- > 0;) {  // bottom row first
    uint32_t written = 0;
    for (char c : rows[y]) {
      const uint32_t rgb = palette[c];
      // Bytes go out as blue, green, red: FF8000 is stored as 00 80 FF.
      bmp.push_back(rgb & 0xFF);
      bmp.push_back(rgb >> 8 & 0xFF);
      bmp.push_back(rgb >> 16 & 0xFF);
      written += 3;
    }
    for (; written < stride; ++written) bmp.push_back(0);
  }
  // Writing beside the target and renaming at the end keeps an existing output file intact if the
  // write fails.
  const std::string tmp = std::string(argv[2]) + ".tmp";
  std::ofstream out(tmp, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  // Closing flushes the buffer, so a late write error shows up in the check that follows.
  out.close();
  if (!out) return Fail(argv[2], 0, "cannot write");
  return std::rename(tmp.c_str(), argv[2]) == 0 ? 0 : Fail(argv[2], 0, "cannot write");
}
