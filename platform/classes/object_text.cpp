/*
 * Converts one object tree between the binary object stream and its readable text, in both
 * directions. BinaryToText looks at the tag of each value, appends the matching text to FText and
 * writes the output in one piece at the end, so a conversion that fails before then has written
 * nothing. TextToBinary pairs a scanner that holds one current token with a recursive parser,
 * which sends values to its writer as it meets them. Both sides must agree on the notation,
 * because suffixes and decimal points tell the parser which kind of value to write.
 */
#include "platform/classes/object_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/classes/reader.h"
#include "platform/classes/streams.h"
#include "platform/classes/writer.h"

namespace quillary {

namespace {

// Objects and values both count, since each is a level of recursion: an object with a property
// that holds a list of integers reaches 3. The limit keeps deep nesting from exhausting the stack.
constexpr Integer MaxTextDepth = 128;
constexpr size_t StringChunk = 64;      // characters per line of a long string
constexpr size_t BinaryLineBytes = 32;  // bytes per line of binary data

std::string Narrow(const String& s) {
  return UTF8Encode(s);
}

// NAN, INF and -INF are words the parser knows. to_chars gives the shortest digits that read back
// as the same double and adds no terminator, so the text ends at r.ptr. 1.0 comes out as "1" and
// gets ".0"; 1e+20 already has its exponent.
std::string FloatText(double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  // A float keeps a point or an exponent, so that it reads back as a float.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

// Formatted as a float, not widened first: 0.1 gives "0.1s", where the double would print
// 0.10000000149011612. The suffix marks the kind, so no ".0" is needed.
std::string SingleText(float v) {
  if (!std::isfinite(v)) return FloatText(v);
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr) + "s";
}

std::string CurrencyText(Currency c) {
  // Negated as unsigned, because the lowest Int64 has no positive counterpart.
  UInt64 magnitude = c.Value < 0 ? UInt64(0) - static_cast<UInt64>(c.Value) : static_cast<UInt64>(c.Value);
  std::string s = std::to_string(magnitude / Currency::Scale);
  UInt64 fraction = magnitude % Currency::Scale;
  if (fraction) {
    // Adding Scale keeps the leading zeros that to_string would drop: raw -10500 has the fraction
    // 500, which becomes "10500", "0500" and then "05", for "-1.05c".
    std::string f = std::to_string(fraction + Currency::Scale).substr(1);
    while (f.back() == '0') f.pop_back();
    s += "." + f;
  }
  return (c.Value < 0 ? "-" : "") + s + "c";
}

class BinaryToText {
 public:
  BinaryToText(TStream& aInput, TStream& aOutput) : FReader(&aInput, 4096), FOutput(aOutput) {}

  void Run() {
    FReader.ReadSignature();
    ConvertObject(0);
    FReader.FlushBuffer();
    FOutput.WriteBuffer(FText.data(), static_cast<Int64>(FText.size()));
  }

 private:
  void Indent(Integer n) { FText.append(static_cast<size_t>(n), ' '); }
  void NewLine() { FText += "\r\n"; }

  void Enter() {
    if (++FDepth > MaxTextDepth) throw EReadError(SysConst::SNestingTooDeep);
  }

  // The stream holds the class name before the object name, the text the other way round. Two
  // lists follow, properties and then child objects, each closed by its own end mark; ParseObject
  // writes the same layout.
  void ConvertObject(Integer aIndent) {
    Enter();
    TFilerFlags flags;
    Integer pos = 0;
    FReader.ReadPrefix(flags, pos);
    const String className = FReader.ReadStr();
    const String name = FReader.ReadStr();
    Indent(aIndent);
    FText += flags.Contains(ffInherited) ? "inherited " : flags.Contains(ffInline) ? "inline " : "object ";
    if (!name.empty()) FText += Narrow(name) + ": ";
    FText += Narrow(className);
    if (flags.Contains(ffChildPos)) FText += " [" + std::to_string(pos) + "]";
    NewLine();
    while (!FReader.EndOfList()) ConvertProperty(aIndent + 2);
    FReader.ReadListEnd();
    while (!FReader.EndOfList()) ConvertObject(aIndent + 2);
    FReader.ReadListEnd();
    Indent(aIndent);
    FText += "end";
    NewLine();
    --FDepth;
  }

  void ConvertProperty(Integer aIndent) {
    const String name = FReader.ReadStr();
    Indent(aIndent);
    FText += Narrow(name) + " = ";
    ConvertValue(aIndent);
    NewLine();
  }

  void ConvertString(const String& s, Integer aIndent) {
    // The loop below would write nothing for an empty string and leave the property without a
    // value.
    if (s.empty()) {
      FText += "''";
      return;
    }
    for (size_t start = 0; start < s.size(); start += StringChunk) {
      if (start) {
        FText += " +";
        NewLine();
        Indent(aIndent + 2);
      }
      bool quoted = false;
      for (size_t i = start; i < s.size() && i < start + StringChunk; ++i) {
        Char c = s[i];
        // Printable ASCII stands in quotes, with the quote itself doubled; other UTF-16 units
        // close them and become # and a decimal code. It's, CR LF and ok give 'It''s'#13#10'ok'. A
        // surrogate pair becomes two codes, which the scanner turns back into two units.
        if (c >= 0x20 && c < 0x7F) {
          if (!quoted) FText += '\'';
          quoted = true;
          FText += static_cast<char>(c);
          if (c == u'\'') FText += '\'';
        } else {
          if (quoted) FText += '\'';
          quoted = false;
          FText += "#" + std::to_string(static_cast<unsigned>(c));
        }
      }
      if (quoted) FText += '\'';
    }
  }

  void ConvertValue(Integer aIndent) {
    Enter();
    // NextValue only looks at the tag. The Read calls for simple values take it along with the
    // value, whereas the list, set and collection cases must consume it with ReadValue first.
    switch (FReader.NextValue()) {
      case vaList:
        FReader.ReadValue();
        FText += "(";
        while (!FReader.EndOfList()) {
          NewLine();
          Indent(aIndent + 2);
          ConvertValue(aIndent + 2);
        }
        FReader.ReadListEnd();
        FText += ")";
        break;
      case vaInt8:
      case vaInt16:
      case vaInt32:
      case vaInt64:
        FText += std::to_string(FReader.ReadInt64());
        break;
      case vaExtended:
      case vaDouble:
        FText += FloatText(FReader.ReadFloat());
        break;
      case vaSingle:
        FText += SingleText(FReader.ReadSingle());
        break;
      case vaCurrency:
        FText += CurrencyText(FReader.ReadCurrency());
        break;
      case vaDate: {
        double d = FReader.ReadDate();
        FText += FloatText(d);
        // NANd or INFd would scan as one identifier, so those words go without the suffix. A value
        // of 45000 reads "45000.0d".
        if (std::isfinite(d)) FText += "d";
        break;
      }
      case vaString:
      case vaLString:
      case vaWString:
      case vaUTF8String:
        ConvertString(FReader.ReadString(), aIndent);
        break;
      case vaIdent:
      case vaFalse:
      case vaTrue:
      case vaNil:
      case vaNull:
        FText += Narrow(FReader.ReadIdent());
        break;
      case vaBinary: {
        TBytes bytes = FReader.ReadBinary();
        static const char hex[] = "0123456789ABCDEF";
        FText += "{";
        for (size_t i = 0; i < bytes.size(); ++i) {
          if (i % BinaryLineBytes == 0) {
            NewLine();
            Indent(aIndent + 2);
          }
          FText += hex[bytes[i] >> 4];
          FText += hex[bytes[i] & 15];
        }
        FText += "}";
        break;
      }
      case vaSet: {
        FReader.ReadValue();
        FText += "[";
        bool first = true;
        // An empty name ends the set in the stream, so it is the stop mark and not an element.
        for (String element = FReader.ReadStr(); !element.empty(); element = FReader.ReadStr()) {
          if (!first) FText += ", ";
          first = false;
          FText += Narrow(element);
        }
        FText += "]";
        break;
      }
      case vaCollection:
        FReader.ReadValue();
        FText += "<";
        while (!FReader.EndOfList()) {
          NewLine();
          Indent(aIndent + 2);
          FText += "item";
          // An item may start with an integer, shown in brackets, ahead of its property list; only
          // the tag tells whether it is there.
          TValueType next = FReader.NextValue();
          if (next == vaInt8 || next == vaInt16 || next == vaInt32 || next == vaInt64)
            FText += " [" + std::to_string(FReader.ReadInteger()) + "]";
          NewLine();
          FReader.ReadListBegin();
          while (!FReader.EndOfList()) ConvertProperty(aIndent + 4);
          FReader.ReadListEnd();
          Indent(aIndent + 2);
          FText += "end";
        }
        FReader.ReadListEnd();
        FText += ">";
        break;
      default:
        throw EReadError(u"Invalid property value");
    }
    --FDepth;
  }

  TReader FReader;
  TStream& FOutput;
  std::string FText;
  Integer FDepth = 0;
};

// The parser of the text form.
class TextToBinary {
 public:
  TextToBinary(std::string aText, TStream& aOutput) : FText(std::move(aText)), FWriter(&aOutput, 4096) {}

  void Run() {
    // Loads the first token. The parse methods start on the token in hand and leave the first one
    // after their construct, so their callers can go on testing FToken.
    Next();
    FWriter.WriteSignature();
    ParseObject();
    if (FToken != tkEof) Error(u"End of text expected");
    FWriter.FlushBuffer();
  }

 private:
  enum TokenKind { tkEof, tkSymbol, tkIdent, tkInteger, tkFloat, tkString };

  [[noreturn]] void Error(const String& aMessage) { throw EParserError(u"%s on line %d", {aMessage, FLine}); }

  bool AtEnd() const { return FPos >= FText.size(); }
  // Answers a zero byte past the end, which no digit or letter test accepts, so the digit loops
  // stop there without a bounds check.
  char Peek(size_t ahead = 0) const { return FPos + ahead < FText.size() ? FText[FPos + ahead] : '\0'; }

  static bool IsIdentStart(char c) {
    // Bytes from 0x80 up belong to multi-byte UTF-8 characters and count as letters, so names
    // beyond ASCII scan as one word.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
  }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
  // Expects a character that passed IsHex. Setting bit 0x20 lowers a letter: 'F' becomes 'f', and
  // 'f' - 'a' + 10 is 15.
  static int HexValue(char c) { return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

  void SkipBlanks() {
    while (!AtEnd()) {
      char c = FText[FPos];
      if (c == '\n') ++FLine;
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
      ++FPos;
    }
  }

  void Next() {
    SkipBlanks();
    FTokenLine = FLine;
    if (AtEnd()) {
      FToken = tkEof;
      return;
    }
    char c = FText[FPos];
    if (IsIdentStart(c)) {
      // A point inside the word is kept, so a dotted property name such as Font.Size is one
      // identifier.
      size_t start = FPos;
      while (!AtEnd() && (IsIdentStart(Peek()) || IsDigit(Peek()) || Peek() == '.')) ++FPos;
      FIdent = FText.substr(start, FPos - start);
      FToken = tkIdent;
    } else if (c == '$') {
      ++FPos;
      if (!IsHex(Peek())) Error(u"Number expected");
      UInt64 v = 0;
      while (IsHex(Peek())) {
        // Once the top four bits are in use another shift would lose them, so a seventeenth
        // significant digit is refused. Sixteen may fill all the bits: $FFFFFFFFFFFFFFFF becomes
        // -1.
        if (v >> 60) Error(u"Number expected");
        v = v << 4 | static_cast<UInt64>(HexValue(FText[FPos++]));
      }
      FInteger = static_cast<Int64>(v);
      FToken = tkInteger;
    } else if (IsDigit(c) || ((c == '-' || c == '+') && (IsDigit(Peek(1)) || Peek(1) == 'I'))) {
      ScanNumber();
    } else if (c == '\'' || c == '#') {
      ScanString();
    } else {
      FSymbol = c;
      ++FPos;
      FToken = tkSymbol;
    }
  }

  void ScanNumber() {
    size_t start = FPos;
    if (Peek() == '-' || Peek() == '+') ++FPos;
    if (Peek() == 'I') {  // -INF
      if (FText.compare(FPos, 3, "INF") != 0) Error(u"Number expected");
      FPos += 3;
      FFloat = FText[start] == '-' ? -HUGE_VAL : HUGE_VAL;
      // Cleared, or the suffix of an earlier number would send this one to the wrong writer.
      FSuffix = '\0';
      FToken = tkFloat;
      return;
    }
    bool isFloat = false;
    while (IsDigit(Peek())) ++FPos;
    if (Peek() == '.' && IsDigit(Peek(1))) {
      isFloat = true;
      ++FPos;
      while (IsDigit(Peek())) ++FPos;
    }
    if ((Peek() == 'e' || Peek() == 'E') &&
        (IsDigit(Peek(1)) || ((Peek(1) == '-' || Peek(1) == '+') && IsDigit(Peek(2))))) {
      isFloat = true;
      // Skips e with its sign, or e with its first digit; 1e+20 and 1e5 both leave the remaining
      // digits to the loop.
      FPos += 2;
      while (IsDigit(Peek())) ++FPos;
    }
    FNumberText = FText.substr(start, FPos - start);
    // The letter is a suffix only when the word ends there: 5c is a currency, while 5cm is the
    // integer 5 followed by the identifier cm.
    char suffix = static_cast<char>(Peek() | 0x20);
    FSuffix = '\0';
    if (suffix == 's' || suffix == 'c' || suffix == 'd') {
      char after = Peek(1);
      if (!IsIdentStart(after) && !IsDigit(after)) {
        FSuffix = suffix;
        ++FPos;
        isFloat = true;
      }
    }
    // from_chars accepts a minus but no plus.
    const char* first = FNumberText.data() + (FNumberText[0] == '+' ? 1 : 0);
    const char* last = FNumberText.data() + FNumberText.size();
    if (isFloat) {
      auto r = std::from_chars(first, last, FFloat);
      if (r.ec != std::errc() || r.ptr != last) Error(u"Invalid floating point value");
      FToken = tkFloat;
    } else {
      // A number beyond Int64 raises an error here rather than wrapping round.
      auto r = std::from_chars(first, last, FInteger);
      if (r.ec != std::errc() || r.ptr != last) Error(u"Number expected");
      FToken = tkInteger;
    }
  }

  void ScanString() {
    FString.clear();
    // Quoted parts and # codes that touch form one string; a blank ends the token, and only a +
    // joins it to the next.
    while (Peek() == '\'' || Peek() == '#') {
      if (Peek() == '\'') {
        ++FPos;
        std::string part;
        for (;;) {
          if (AtEnd() || Peek() == '\n' || Peek() == '\r') Error(u"Unterminated string");
          char c = FText[FPos++];
          if (c == '\'') {
            if (Peek() != '\'') break;
            ++FPos;
          }
          part += c;
        }
        FString += UTF8ToString(part);
      } else {
        ++FPos;
        UInt64 code = 0;
        if (Peek() == '$') {
          ++FPos;
          if (!IsHex(Peek())) Error(u"Invalid string constant");
          // Stops as soon as the code passes 0xFFFF, so a long run of digits cannot overflow; the
          // test after both loops then rejects it.
          while (IsHex(Peek()) && code <= 0xFFFF)
            code = code << 4 | static_cast<UInt64>(HexValue(FText[FPos++]));
        } else {
          if (!IsDigit(Peek())) Error(u"Invalid string constant");
          while (IsDigit(Peek()) && code <= 0xFFFF)
            code = code * 10 + static_cast<UInt64>(FText[FPos++] - '0');
        }
        if (code > 0xFFFF) Error(u"Invalid string constant");
        FString += static_cast<Char>(code);
      }
    }
    FToken = tkString;
  }

  bool IsSymbol(char c) const { return FToken == tkSymbol && FSymbol == c; }
  bool IsKeyword(const char* k) const {
    return FToken == tkIdent && SameText(UTF8ToString(FIdent), UTF8ToString(k));
  }
  void Expect(char c) {
    if (!IsSymbol(c)) Error(String(u"'") + static_cast<Char>(c) + u"' expected");
    Next();
  }
  String TakeIdent() {
    if (FToken != tkIdent) Error(u"Identifier expected");
    String s = UTF8ToString(FIdent);
    // Names are stored in at most 255 bytes of UTF-8 (malformed bytes grow as replacements).
    if (UTF8Encode(s).size() > 255) Error(u"Identifier too long");
    Next();
    return s;
  }
  Int64 TakeInteger() {
    if (FToken != tkInteger) Error(u"Number expected");
    Int64 v = FInteger;
    Next();
    return v;
  }

  void Enter() {
    if (++FDepth > MaxTextDepth) Error(SysConst::SNestingTooDeep);
  }

  bool AtObjectStart() const { return IsKeyword("object") || IsKeyword("inherited") || IsKeyword("inline"); }

  void ParseObject() {
    Enter();
    if (!AtObjectStart()) Error(u"'object' expected");
    TFilerFlags flags;
    if (IsKeyword("inherited")) flags.Include(ffInherited);
    if (IsKeyword("inline")) flags.Include(ffInline);
    Next();
    String name;
    // The first identifier may be either: in "object Button1: TButton" the colon shows that it was
    // the name, while "object TButton" gives a class alone and writes an empty name.
    String className = TakeIdent();
    if (IsSymbol(':')) {
      Next();
      name = className;
      className = TakeIdent();
    }
    Integer pos = 0;
    if (IsSymbol('[')) {
      Next();
      Int64 v = TakeInteger();
      if (v < INT32_MIN || v > INT32_MAX) Error(u"Number expected");
      pos = static_cast<Integer>(v);
      flags.Include(ffChildPos);
      Expect(']');
    }
    // Written only now, since the prefix comes first in the stream and its flags are complete only
    // after the optional position.
    FWriter.WritePrefix(flags, pos);
    FWriter.WriteStr(className);
    FWriter.WriteStr(name);
    while (!AtObjectStart() && !IsKeyword("end")) ParseProperty();
    // The first object keyword or end closes the properties. From then on only objects are
    // accepted, so a property after a child raises an error.
    FWriter.WriteListEnd();
    while (!IsKeyword("end")) ParseObject();
    FWriter.WriteListEnd();
    Next();
    --FDepth;
  }

  void ParseProperty() {
    FWriter.WriteStr(TakeIdent());
    Expect('=');
    ParseValue();
  }

  void ParseValue() {
    Enter();
    switch (FToken) {
      case tkInteger:
        FWriter.WriteInteger(FInteger);
        Next();
        break;
      case tkFloat:
        // Comes before Next, which may overwrite FFloat, FSuffix and FNumberText.
        WriteNumber();
        Next();
        break;
      case tkString: {
        // Copied, because scanning the next string reuses FString.
        String s = FString;
        Next();
        while (IsSymbol('+')) {
          Next();
          if (FToken != tkString) Error(u"String expected");
          s += FString;
          Next();
        }
        FWriter.WriteString(s);
        break;
      }
      case tkIdent: {
        // Unsigned INF and NAN scan as identifiers and count in capitals only; -INF arrives from
        // ScanNumber as a float.
        if (FIdent == "INF" || FIdent == "NAN") {
          FWriter.WriteFloat(FIdent == "INF" ? HUGE_VAL : std::nan(""));
          Next();
        } else {
          FWriter.WriteIdent(TakeIdent());
        }
        break;
      }
      case tkSymbol:
        if (IsSymbol('[')) {
          Next();
          FWriter.WriteValue(vaSet);
          // An empty set skips the loop; otherwise a comma needs another name after it, so a
          // trailing comma is an error.
          if (!IsSymbol(']'))
            for (;;) {
              FWriter.WriteStr(TakeIdent());
              if (IsSymbol(']')) break;
              Expect(',');
            }
          Next();
          FWriter.WriteStr(String());
        } else if (IsSymbol('(')) {
          Next();
          FWriter.WriteListBegin();
          while (!IsSymbol(')')) {
            if (FToken == tkEof) Error(u"')' expected");
            ParseValue();
          }
          Next();
          FWriter.WriteListEnd();
        } else if (IsSymbol('{')) {
          // No Next first: it would scan hex digits such as 1e5 as a number, while ParseBinary
          // reads the characters itself.
          ParseBinary();
        } else if (IsSymbol('<')) {
          Next();
          FWriter.WriteValue(vaCollection);
          while (!IsSymbol('>')) {
            if (!IsKeyword("item")) Error(u"'item' expected");
            Next();
            if (IsSymbol('[')) {
              Next();
              FWriter.WriteInteger(TakeInteger());
              Expect(']');
            }
            FWriter.WriteListBegin();
            while (!IsKeyword("end")) {
              if (FToken == tkEof) Error(u"'end' expected");
              ParseProperty();
            }
            Next();
            FWriter.WriteListEnd();
          }
          Next();
          FWriter.WriteListEnd();
        } else {
          Error(u"Invalid property value");
        }
        break;
      default:
        Error(u"Invalid property value");
    }
    --FDepth;
  }

  void WriteNumber() {
    // Single and currency amounts are parsed again from FNumberText, since FFloat has already been
    // rounded to a double.
    switch (FSuffix) {
      case 's':
        FWriter.WriteSingle(ParseSingle(FNumberText));
        break;
      case 'c':
        FWriter.WriteCurrency(ParseCurrency(FNumberText));
        break;
      case 'd':
        FWriter.WriteDate(FFloat);
        break;
      default:
        FWriter.WriteFloat(FFloat);
    }
  }

  // Rounded once, from the decimal to the nearest Single: through a double first, the text of the
  // largest Single lies beyond it.
  Single ParseSingle(const std::string& aText) {
    const char* first = aText.data() + (aText[0] == '+' ? 1 : 0);
    const char* last = aText.data() + aText.size();
    Single v;
    auto r = std::from_chars(first, last, v);
    if (r.ec == std::errc::result_out_of_range && r.ptr == last) {
      // Too small for a Single: a zero of its sign, as the nearest Single is.
      double d;
      // from_chars reports too large and too small alike, so the double decides: 1e-50s is below 1
      // and becomes zero, 1e39s is not and raises an error.
      auto rd = std::from_chars(first, last, d);
      if (rd.ec == std::errc() && rd.ptr == last && std::fabs(d) < 1) return static_cast<Single>(d);
    }
    if (r.ec != std::errc() || r.ptr != last) Error(u"Invalid floating point value");
    return v;
  }

  // Exact: the amount has at most four decimals.
  Currency ParseCurrency(const std::string& aText) {
    size_t i = 0;
    bool negative = false;
    if (aText[i] == '-' || aText[i] == '+') negative = aText[i++] == '-';
    UInt64 whole = 0, fraction = 0;
    int decimals = 0;
    for (; i < aText.size() && IsDigit(aText[i]); ++i) {
      // Keeps the later product within UInt64: whole may be 92233720368547 before its last digit,
      // so at most 922337203685479 after it, and that times 10000 still fits. The exact limit is
      // checked on raw.
      if (whole > UInt64(INT64_MAX) / 100000) Error(u"Invalid currency value");
      whole = whole * 10 + static_cast<UInt64>(aText[i] - '0');
    }
    if (i < aText.size() && aText[i] == '.')
      for (++i; i < aText.size() && IsDigit(aText[i]); ++i) {
        if (++decimals > 4) Error(u"Invalid currency value");
        fraction = fraction * 10 + static_cast<UInt64>(aText[i] - '0');
      }
    if (i != aText.size()) Error(u"Invalid currency value");
    // Pads to four places: 1.05 has the fraction 5 with two decimals, which grows to 500, and raw
    // becomes 10500.
    for (; decimals < 4; ++decimals) fraction *= 10;
    UInt64 raw = whole * Currency::Scale + fraction;
    // The negative range reaches one unit further than the positive.
    if (raw > UInt64(INT64_MAX) + (negative ? 1 : 0)) Error(u"Invalid currency value");
    // Negated as unsigned, so that a raw of 2^63 turns into the lowest Int64.
    return Currency::FromRaw(static_cast<Int64>(negative ? UInt64(0) - raw : raw));
  }

  void ParseBinary() {
    // The scanner stands just after '{'.
    TBytes bytes;
    for (;;) {
      // Blanks and line ends may stand between bytes, but not between the two digits of one.
      SkipBlanks();
      if (AtEnd()) Error(u"'}' expected");
      if (Peek() == '}') {
        ++FPos;
        break;
      }
      if (!IsHex(Peek()) || !IsHex(Peek(1))) Error(u"Invalid binary value");
      bytes.push_back(static_cast<Byte>(HexValue(Peek()) << 4 | HexValue(Peek(1))));
      FPos += 2;
    }
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) Error(u"Invalid binary value");
    FWriter.WriteBinary(bytes.data(), static_cast<Integer>(bytes.size()));
    Next();
  }

  std::string FText;
  size_t FPos = 0;
  Integer FLine = 1;
  Integer FTokenLine = 1;
  TokenKind FToken = tkEof;
  char FSymbol = 0;
  // This and the value fields below hold meaning only for the token kinds that set them.
  std::string FIdent;
  Int64 FInteger = 0;
  double FFloat = 0;
  char FSuffix = 0;
  std::string FNumberText;
  String FString;
  TWriter FWriter;
  Integer FDepth = 0;
};

}  // namespace

void ObjectBinaryToText(TStream& aInput, TStream& aOutput) {
  BinaryToText(aInput, aOutput).Run();
}

void ObjectTextToBinary(TStream& aInput, TStream& aOutput) {
  // Takes the text from the current position to the end. A position past the end counts as empty
  // text, which then fails for want of an object.
  Int64 size = aInput.Size() - aInput.Position();
  std::string text(static_cast<size_t>(size < 0 ? 0 : size), '\0');
  aInput.ReadBuffer(text.data(), static_cast<Int64>(text.size()));
  TextToBinary(std::move(text), aOutput).Run();
}

}  // namespace quillary
