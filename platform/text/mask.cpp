#include "platform/text/mask.h"

#include <algorithm>
#include <vector>

#include "platform/text/character.h"
#include "platform/text/format_settings.h"

namespace quillary {
namespace {

enum class TMaskCase : Byte { None, Upper, Lower };

struct TMaskItem {
  bool Position;   // a data position; otherwise a literal
  Char Literal;    // the literal's character
  TMaskCase Case;  // conversion of the data placed at a position
};

struct TParsedMask {
  std::vector<TMaskItem> Items;
  bool Reverse = false;
  bool SaveLiterals = true;
  Char Blank = u'_';
};

bool IsPositionChar(Char c) {
  switch (c) {
    case u'L':
    case u'l':
    case u'A':
    case u'a':
    case u'C':
    case u'c':
    case u'0':
    case u'9':
    case u'#':
      return true;
    default:
      return false;
  }
}

TParsedMask ParseMask(std::u16string_view mask) {
  TParsedMask result;
  const TFormatSettings& settings = FormatSettings();
  TMaskCase caseMode = TMaskCase::None;
  size_t i = 0;
  const size_t n = mask.size();
  auto literal = [&](Char c) { result.Items.push_back({false, c, TMaskCase::None}); };
  for (; i < n; ++i) {
    Char c = mask[i];
    if (c == u';') break;
    switch (c) {
      case u'\\':
        // A backslash at the very end has nothing to escape and stands for itself.
        literal(i + 1 < n ? mask[++i] : c);
        break;
      case u'!':
        result.Reverse = true;
        break;
      case u'>':
        caseMode = TMaskCase::Upper;
        break;
      case u'<':
        if (i + 1 < n && mask[i + 1] == u'>') {
          caseMode = TMaskCase::None;
          ++i;
        } else {
          caseMode = TMaskCase::Lower;
        }
        break;
      case u':':
        literal(settings.TimeSeparator);
        break;
      case u'/':
        literal(settings.DateSeparator);
        break;
      case u'_':
        literal(u' ');
        break;
      default:
        if (IsPositionChar(c))
          result.Items.push_back({true, 0, caseMode});
        else
          literal(c);
    }
  }
  if (i < n) {  // the fields after the mask proper
    std::u16string_view fields = mask.substr(i + 1);
    size_t sep = fields.find(u';');
    std::u16string_view save = fields.substr(0, sep);
    result.SaveLiterals = save.empty() || save[0] != u'0';
    if (sep != std::u16string_view::npos && sep + 1 < fields.size()) result.Blank = fields[sep + 1];
  }
  return result;
}

Char ApplyCase(Char c, TMaskCase mode) {
  switch (mode) {
    case TMaskCase::Upper:
      return TCharacter::ToUpper(c);
    case TMaskCase::Lower:
      return TCharacter::ToLower(c);
    default:
      return c;
  }
}

// Literals not in the value: insert them between the data characters.
String LayInData(const TParsedMask& mask, std::u16string_view value, Char blank) {
  String out;
  if (!mask.Reverse) {
    size_t pos = 0;
    for (const TMaskItem& item : mask.Items) {
      if (!item.Position)
        out += item.Literal;
      else if (pos < value.size())
        out += ApplyCase(value[pos++], item.Case);
      else
        out += blank;
    }
    out.append(value.substr(pos));
    return out;
  }
  size_t pos = value.size();
  for (auto it = mask.Items.rbegin(); it != mask.Items.rend(); ++it) {
    if (!it->Position)
      out += it->Literal;
    else if (pos > 0)
      out += ApplyCase(value[--pos], it->Case);
    else
      out += blank;
  }
  std::reverse(out.begin(), out.end());
  return String(value.substr(0, pos)) + out;
}

// Literals saved in the value: fit each stretch of data between literals to its stretch of the
// mask. A stretch ends at its literal when that literal comes within the stretch's width (plus
// one); otherwise it takes as many characters as the mask has positions there and the literal
// is inserted. Short stretches are padded; long ones are kept whole.
String PadLiterals(const TParsedMask& mask, std::u16string_view value, Char blank) {
  String out;
  size_t pos = 0;
  size_t i = 0;
  const auto& items = mask.Items;
  while (i < items.size()) {
    size_t first = i;
    while (i < items.size() && items[i].Position) ++i;
    size_t width = i - first;
    bool hasLiteral = i < items.size();
    std::u16string_view data;
    if (hasLiteral) {
      Char lit = items[i].Literal;
      size_t limit = std::min(value.size(), pos + width + 1);
      size_t found = std::u16string_view::npos;
      for (size_t k = pos; k < limit; ++k)
        if (value[k] == lit) {
          found = k;
          break;
        }
      if (found != std::u16string_view::npos) {
        data = value.substr(pos, found - pos);
        pos = found + 1;
      } else {
        data = value.substr(pos, std::min(width, value.size() - pos));
        pos += data.size();
      }
    } else {
      data = value.substr(pos);
      pos = value.size();
    }
    String stretch;
    size_t pad = data.size() < width ? width - data.size() : 0;
    if (mask.Reverse) stretch.append(pad, blank);
    // Each data character takes the case of the position it lands on; extra ones keep theirs.
    size_t start = mask.Reverse ? first + pad : first;
    for (size_t k = 0; k < data.size(); ++k) {
      size_t at = start + k;
      stretch += at < i ? ApplyCase(data[k], items[at].Case) : data[k];
    }
    if (!mask.Reverse) stretch.append(pad, blank);
    out += stretch;
    if (hasLiteral) out += items[i++].Literal;
  }
  out.append(value.substr(pos));
  return out;
}

}  // namespace

bool MaskGetMaskSave(std::u16string_view aEditMask) {
  return ParseMask(aEditMask).SaveLiterals;
}

Char MaskGetMaskBlank(std::u16string_view aEditMask) {
  return ParseMask(aEditMask).Blank;
}

String FormatMaskText(std::u16string_view aEditMask, std::u16string_view aValue) {
  TParsedMask mask = ParseMask(aEditMask);
  return mask.SaveLiterals ? PadLiterals(mask, aValue, u' ') : LayInData(mask, aValue, u' ');
}

}  // namespace quillary
