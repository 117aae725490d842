// The text form of a string table: UTF-8, one line per text, the absolute id, a tab, then the
// text with the escapes \n, \r, \t and \\. Blank lines and lines starting with '#' are comments.
// Built-in tables (resources/*.txt) and language modules share this form; the build-time generator
// and the module loader both read it through ParseStringTable.
//
//   43016<TAB>of
//   43095<TAB>No printers are installed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace quillary {

struct TStringTableLine {
  Integer Id = 0;
  String Text;
};

// Reads a table. Malformed input (a bad id, no tab, an unknown escape, invalid UTF-8, an id given
// twice) answers false with a message naming the line; aLines then holds nothing.
bool ParseStringTable(std::string_view aText, std::vector<TStringTableLine>& aLines, std::string& aError);

// Writes a table in the same form, one line per entry in the given order.
std::string WriteStringTable(const std::vector<TStringTableLine>& aLines);

}  // namespace quillary
