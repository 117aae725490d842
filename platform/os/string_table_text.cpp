/*
 * Converts string tables between their text form and lists of id and UTF-16 text. ParseStringTable
 * takes the input line by line, resolves escapes on the raw bytes, then decodes them with
 * AppendUtf8; the first error goes through Fail, which drops what was read so far.
 * WriteStringTable does the reverse, joining surrogate pairs before AppendUtf8Of encodes them.
 * Both keep the order of the entries and sort nothing.
 */
#include "platform/os/string_table_text.h"

#include <charconv>
#include <limits>
#include <unordered_set>

// This file is also compiled into the build-time table generator, so it uses nothing but the
// standard library.

namespace quillary {
namespace {

// Strict UTF-8 to UTF-16: overlong forms, surrogates and truncated sequences are refused.
bool AppendUtf8(std::string_view s, String& out) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    char32_t cp;
    std::size_t len;
    if (b0 < 0x80) {
      cp = b0;
      len = 1;
    } else if ((b0 & 0xE0) == 0xC0) {
      cp = b0 & 0x1F;
      len = 2;
    } else if ((b0 & 0xF0) == 0xE0) {
      cp = b0 & 0x0F;
      len = 3;
    } else if ((b0 & 0xF8) == 0xF0) {
      cp = b0 & 0x07;
      len = 4;
    } else {
      return false;
    }
    // Checked before the continuation bytes are read, so a sequence cut off at the end of the text
    // is never read past it.
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    // Smallest code point that needs each length, indexed by len. The bytes C0 80 decode to 0 with
    // len 2, below 0x80, and are refused as overlong.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 here: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200,
      // give DE00.
      cp -= 0x10000;
      out.push_back(static_cast<Char>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<Char>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<Char>(cp));
    }
    i += len;
  }
  return true;
}

// Expects a valid code point, with no surrogates. U+00E9 takes the two-byte branch and becomes C3
// A9.
void AppendUtf8Of(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Returns false so that a caller can clear the list, set the message and leave in one statement.
bool Fail(std::size_t aLine, const char* aWhat, std::vector<TStringTableLine>& aLines, std::string& aError) {
  aLines.clear();
  aError = "line " + std::to_string(aLine) + ": " + aWhat;
  return false;
}

}  // namespace

bool ParseStringTable(std::string_view aText, std::vector<TStringTableLine>& aLines, std::string& aError) {
  aLines.clear();
  aError.clear();
  // A leading UTF-8 byte order mark would otherwise become part of the first id and make it
  // invalid.
  if (aText.starts_with("\xEF\xBB\xBF")) aText.remove_prefix(3);
  std::unordered_set<Integer> seen;
  std::size_t lineNo = 0;
  while (!aText.empty()) {
    // Counts blank and comment lines too, so the number in a message matches the line in an
    // editor.
    ++lineNo;
    const std::size_t eol = aText.find('\n');
    std::string_view line = aText.substr(0, eol);
    // The last line may lack a newline; npos + 1 would wrap to 0, remove nothing and loop forever.
    aText.remove_prefix(eol == std::string_view::npos ? aText.size() : eol + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;

    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return Fail(lineNo, "no tab after the id", aLines, aError);
    const std::string_view idText = line.substr(0, tab);
    Integer id = 0;
    const auto [end, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
    // The whole field must be consumed, so "12x" and " 12" fail, as does a value out of range; a
    // minus sign is accepted.
    if (idText.empty() || ec != std::errc() || end != idText.data() + idText.size())
      return Fail(lineNo, "the id is not a 32-bit integer", aLines, aError);
    // Compares values, not spelling: "7" and "007" count as the same id.
    if (!seen.insert(id).second) return Fail(lineNo, "the id is given twice", aLines, aError);

    // Escapes are resolved on the bytes first; they are all ASCII, so UTF-8 stays intact.
    std::string raw;
    // Only the first tab separates; later raw tabs belong to the text.
    const std::string_view body = line.substr(tab + 1);
    for (std::size_t i = 0; i < body.size(); ++i) {
      if (body[i] != '\\') {
        raw.push_back(body[i]);
        continue;
      }
      if (++i == body.size()) return Fail(lineNo, "a backslash ends the line", aLines, aError);
      switch (body[i]) {
        case 'n':
          raw.push_back('\n');
          break;
        case 'r':
          raw.push_back('\r');
          break;
        case 't':
          raw.push_back('\t');
          break;
        case '\\':
          raw.push_back('\\');
          break;
        default:
          return Fail(lineNo, "unknown escape", aLines, aError);
      }
    }
    TStringTableLine entry;
    entry.Id = id;
    if (!AppendUtf8(raw, entry.Text)) return Fail(lineNo, "invalid UTF-8", aLines, aError);
    aLines.push_back(std::move(entry));
  }
  return true;
}

// Ids are not checked for duplicates here, though ParseStringTable refuses a table that has them.
std::string WriteStringTable(const std::vector<TStringTableLine>& aLines) {
  std::string out;
  for (const TStringTableLine& line : aLines) {
    out += std::to_string(line.Id);
    out.push_back('\t');
    const String& t = line.Text;
    for (std::size_t i = 0; i < t.size(); ++i) {
      char32_t cp = t[i];
      if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) {
        // The increment also skips the low half. D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (t[++i] - 0xDC00);
      } else if (cp >= 0xD800 && cp <= 0xDFFF) {
        cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
      }
      // Raw line breaks would split the entry when it is read back, and a raw backslash would
      // start an escape.
      switch (cp) {
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\\':
          out += "\\\\";
          break;
        default:
          AppendUtf8Of(cp, out);
      }
    }
    out.push_back('\n');
  }
  return out;
}

}  // namespace quillary
