/*
 * Stores typed values as INI text and holds a whole INI file in memory. The typed methods of
 * TCustomIniFile convert to and from text and go through ReadString, WriteString and ReadSection,
 * which TMemIniFile implements over an ordered list of sections with their raw lines. Numbers and
 * dates are written in a fixed form; reading tries that form first and then a parse with
 * FormatSettings(). The constructor loads the file through SetText, and later changes stay in
 * memory until UpdateFile is called, as destruction saves nothing.
 */
#include "platform/classes/inifiles.h"

#include <charconv>
#include <cmath>

#include "platform/base/strings.h"
#include "platform/classes/streams.h"
#include "platform/classes/stringlist.h"
#include "platform/os/file_system.h"
#include "platform/text/datetime.h"
#include "platform/text/format_settings.h"
#include "platform/text/numbers.h"

namespace quillary {

// ---------------------------------------------------------------------------------------------
// Text forms

namespace {

String Trimmed(const String& s) {
  return Trim(s);
}

// Parses exactly aDigits decimal digits at aPos.
bool Digits(const std::string& s, std::size_t& aPos, std::size_t aDigits, int& aValue) {
  // The length is checked first, so the loop cannot run past the end.
  if (aPos + aDigits > s.size()) return false;
  aValue = 0;
  for (std::size_t i = 0; i < aDigits; ++i) {
    char c = s[aPos + i];
    if (c < '0' || c > '9') return false;
    aValue = aValue * 10 + (c - '0');
  }
  // The position moves only on success; aValue may already hold a partial number when a later
  // character fails.
  aPos += aDigits;
  return true;
}

// Reads yyyy-mm-dd and leaves aPos behind it, so "2024-03-09" moves it from 0 to 10. Each bounds
// test must stay before the s[aPos++] it protects. Digits checks only the characters;
// TryEncodeDate decides whether the numbers form a date.
bool ParseIsoDate(const std::string& s, std::size_t& aPos, TDateTime& aValue) {
  int y, m, d;
  if (!Digits(s, aPos, 4, y) || aPos >= s.size() || s[aPos++] != '-' || !Digits(s, aPos, 2, m) ||
      aPos >= s.size() || s[aPos++] != '-' || !Digits(s, aPos, 2, d))
    return false;
  return TryEncodeDate(static_cast<Word>(y), static_cast<Word>(m), static_cast<Word>(d), aValue);
}

// Reads hh:nn:ss with optional milliseconds. After a point exactly three digits are required:
// "12:30:15.250" passes, "12:30:15.5" does not.
bool ParseIsoTime(const std::string& s, std::size_t& aPos, TDateTime& aValue) {
  int h, n, sec, ms = 0;
  if (!Digits(s, aPos, 2, h) || aPos >= s.size() || s[aPos++] != ':' || !Digits(s, aPos, 2, n) ||
      aPos >= s.size() || s[aPos++] != ':' || !Digits(s, aPos, 2, sec))
    return false;
  if (aPos < s.size() && s[aPos] == '.') {
    ++aPos;
    if (!Digits(s, aPos, 3, ms)) return false;
  }
  return TryEncodeTime(static_cast<Word>(h), static_cast<Word>(n), static_cast<Word>(sec),
                       static_cast<Word>(ms), aValue);
}

// The date part with the sign rules of TDateTime: a negative value's fraction still counts the
// time of day forward from its date.
TDateTime DatePart(TDateTime v) {
  return std::trunc(v);
}
TDateTime TimePart(TDateTime v) {
  return std::fabs(v - std::trunc(v));
}

// Undoes DatePart and TimePart. Day -1 at 06:00 is -1 - 0.25 = -1.25; adding instead would give
// -0.75, which is 18:00 on day 0.
TDateTime Combine(TDateTime aDate, TDateTime aTime) {
  return aDate < 0 ? aDate - aTime : aDate + aTime;
}

}  // namespace

// std::to_chars yields the shortest digits that read back as the same double, with a point
// whatever the locale: 0.1 becomes "0.1".
String IniFloatToText(double aValue) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, aValue);
  if (ec != std::errc()) return FloatToStr(aValue);
  return UTF8ToString(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

bool IniTextToFloat(const String& aText, double& aValue) {
  std::string s = UTF8Encode(Trimmed(aText));
  if (s.empty()) return false;
  const char* first = s.data();
  // std::from_chars does not accept a leading plus sign, so it is stepped over.
  if (*first == '+') ++first;
  double v = 0;
  auto [end, ec] = std::from_chars(first, s.data() + s.size(), v);
  // The number must fill the whole text. For "1,5" the parse stops at the comma, so the text goes
  // on to the settings parse below instead of being read as 1.
  if (ec == std::errc() && end == s.data() + s.size()) {
    aValue = v;
    return true;
  }
  Extended e = 0;
  if (TryStrToFloat(aText, e, FormatSettings())) {
    aValue = e;
    return true;
  }
  return false;
}

String IniDateToText(TDateTime aValue) {
  // The quotes make the separators literal text, so the format settings cannot replace them and
  // ParseIsoDate can read the result back.
  return FormatDateTime(u"yyyy\"-\"mm\"-\"dd", DatePart(aValue));
}

String IniTimeToText(TDateTime aValue) {
  return FormatDateTime(u"hh\":\"nn\":\"ss\".\"zzz", TimePart(aValue));
}

String IniDateTimeToText(TDateTime aValue) {
  return IniDateToText(aValue) + u" " + IniTimeToText(aValue);
}

bool IniTextToDate(const String& aText, TDateTime& aValue) {
  std::string s = UTF8Encode(Trimmed(aText));
  std::size_t pos = 0;
  TDateTime v;
  // Text left over after the date rejects the ISO reading, and the fallback starts again from the
  // untouched aText.
  if (ParseIsoDate(s, pos, v) && pos == s.size()) {
    aValue = v;
    return true;
  }
  return TryStrToDate(aText, aValue, FormatSettings());
}

bool IniTextToTime(const String& aText, TDateTime& aValue) {
  std::string s = UTF8Encode(Trimmed(aText));
  std::size_t pos = 0;
  TDateTime v;
  if (ParseIsoTime(s, pos, v) && pos == s.size()) {
    aValue = v;
    return true;
  }
  return TryStrToTime(aText, aValue, FormatSettings());
}

// Accepts an ISO date alone, which means midnight, or a date, exactly one space and an ISO time.
// Everything else goes to TryStrToDateTime.
bool IniTextToDateTime(const String& aText, TDateTime& aValue) {
  std::string s = UTF8Encode(Trimmed(aText));
  std::size_t pos = 0;
  TDateTime date, time = 0;
  if (ParseIsoDate(s, pos, date)) {
    bool ok = pos == s.size();
    // When ok is false here, pos is still inside the text, so s[pos] can be read.
    if (!ok && s[pos] == ' ') {
      ++pos;
      ok = ParseIsoTime(s, pos, time) && pos == s.size();
    }
    if (ok) {
      aValue = Combine(date, time);
      return true;
    }
  }
  return TryStrToDateTime(aText, aValue, FormatSettings());
}

// ---------------------------------------------------------------------------------------------
// TCustomIniFile

bool TCustomIniFile::SectionExists(const String& Section) {
  // A section counts as existing only when ReadSection lists a key, so one holding nothing but
  // comment lines without an equals sign is reported as absent.
  TStringList names;
  ReadSection(Section, &names);
  return names.Count() > 0;
}

// Looks through the key names instead of the value, so a key with an empty value is still found.
bool TCustomIniFile::ValueExists(const String& Section, const String& Ident) {
  TStringList names;
  ReadSection(Section, &names);
  for (Integer i = 0; i < names.Count(); ++i)
    if (SameText(names.Strings(i), Ident)) return true;
  return false;
}

Integer TCustomIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default) {
  String text = Trimmed(ReadString(Section, Ident, u""));
  // The platform's integer parser marks hexadecimal with a dollar sign: "0x1F" becomes "$1F" and
  // reads as 31. The size test leaves a bare "0x" alone.
  if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
    text = u"$" + text.substr(2);
  Integer v;
  // A missing key and an unreadable number both end in Default.
  return TryStrToInt(text, v) ? v : Default;
}

void TCustomIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const String& Section, const String& Ident, bool Default) {
  // Any nonzero integer is true. A word such as "true" is not an integer and therefore gives
  // Default.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& Section, const String& Ident, bool Value) {
  WriteString(Section, Ident, Value ? u"1" : u"0");
}

double TCustomIniFile::ReadFloat(const String& Section, const String& Ident, double Default) {
  double v;
  // An absent key arrives as empty text, which IniTextToFloat refuses, so it gives Default.
  return IniTextToFloat(ReadString(Section, Ident, u""), v) ? v : Default;
}

void TCustomIniFile::WriteFloat(const String& Section, const String& Ident, double Value) {
  WriteString(Section, Ident, IniFloatToText(Value));
}

TDateTime TCustomIniFile::ReadDate(const String& Section, const String& Ident, TDateTime Default) {
  TDateTime v;
  return IniTextToDate(ReadString(Section, Ident, u""), v) ? v : Default;
}

void TCustomIniFile::WriteDate(const String& Section, const String& Ident, TDateTime Value) {
  WriteString(Section, Ident, IniDateToText(Value));
}

TDateTime TCustomIniFile::ReadDateTime(const String& Section, const String& Ident, TDateTime Default) {
  TDateTime v;
  return IniTextToDateTime(ReadString(Section, Ident, u""), v) ? v : Default;
}

void TCustomIniFile::WriteDateTime(const String& Section, const String& Ident, TDateTime Value) {
  WriteString(Section, Ident, IniDateTimeToText(Value));
}

TDateTime TCustomIniFile::ReadTime(const String& Section, const String& Ident, TDateTime Default) {
  TDateTime v;
  return IniTextToTime(ReadString(Section, Ident, u""), v) ? v : Default;
}

void TCustomIniFile::WriteTime(const String& Section, const String& Ident, TDateTime Value) {
  WriteString(Section, Ident, IniTimeToText(Value));
}

// ---------------------------------------------------------------------------------------------
// TMemIniFile

// A section keeps its lines as read, comments included; "name=value" lines are its keys.
struct TMemIniFile::Section {
  String Name;
  std::vector<String> Lines;

  // The trimmed text before the first equals sign, or an empty string for a line without one: "
  // Size = 3" gives "Size".
  static String KeyOf(const String& aLine) {
    std::size_t eq = aLine.find(u'=');
    return eq == String::npos ? String() : Trim(aLine.substr(0, eq));
  }
  // Index of the first line whose key matches ignoring case, or -1. With duplicate keys the
  // earlier line is the one read, replaced or deleted.
  Integer Find(const String& aIdent) const {
    for (std::size_t i = 0; i < Lines.size(); ++i) {
      std::size_t eq = Lines[i].find(u'=');
      if (eq != String::npos && SameText(Trim(Lines[i].substr(0, eq)), aIdent))
        return static_cast<Integer>(i);
    }
    return -1;
  }
};

TMemIniFile::TMemIniFile(const String& aFileName) : TCustomIniFile(aFileName) {
  // Without a file name the object works purely in memory; a file that cannot be read likewise
  // leaves it empty and raises nothing.
  if (aFileName.empty()) return;
  std::string bytes;
  if (!ReadWholeFile(LocalFileName(aFileName), bytes, MaxFileSize)) return;
  // A byte-order mark left in place would precede the first bracket, so the first header would go
  // unrecognised and its lines would be lost.
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  SetText(UTF8ToString(bytes));
}

TMemIniFile::~TMemIniFile() = default;

// The pointer stays valid while sections are added, because each one is its own heap object;
// EraseSection and Clear end it.
TMemIniFile::Section* TMemIniFile::FindSection(const String& aName) const {
  for (const auto& s : FSections)
    if (SameText(s->Name, aName)) return s.get();
  return nullptr;
}

TMemIniFile::Section& TMemIniFile::AddSection(const String& aName) {
  // Reusing a match keeps section names unique ignoring case. A header repeated in a file
  // therefore adds its lines to the first section, whose spelling stays.
  if (Section* s = FindSection(aName)) return *s;
  FSections.push_back(std::make_unique<Section>());
  FSections.back()->Name = aName;
  return *FSections.back();
}

void TMemIniFile::Clear() {
  FSections.clear();
}

// Replaces the whole content. Lines may end in CR, LF or both; blank lines are dropped, and so is
// everything before the first header.
void TMemIniFile::SetText(const String& aText) {
  Clear();
  Section* current = nullptr;
  std::size_t pos = 0;
  while (pos <= aText.size()) {
    std::size_t end = aText.find_first_of(u"\r\n", pos);
    if (end == String::npos) end = aText.size();
    String line = aText.substr(pos, end - pos);
    if (end < aText.size() && aText[end] == u'\r' && end + 1 < aText.size() && aText[end + 1] == u'\n') ++end;
    // Stepping past the break also ends the loop: for a last line without one, end is the size and
    // pos becomes size + 1.
    pos = end + 1;
    String trimmed = Trim(line);
    if (trimmed.empty()) continue;
    if (trimmed.front() == u'[' && trimmed.back() == u']') {
      // The trimmed line starts and ends with different brackets, so it has at least two
      // characters and the length cannot underflow. "[]" gives an empty name.
      current = &AddSection(Trim(trimmed.substr(1, trimmed.size() - 2)));
    } else if (current) {
      // The untrimmed line is kept, so indentation and spaces in the value survive a save.
      current->Lines.push_back(line);
    }
  }
}

// Rebuilds the file from the sections in order, with LF line ends and one blank line between
// sections, whatever spacing was loaded.
String TMemIniFile::Text() const {
  String text;
  for (std::size_t i = 0; i < FSections.size(); ++i) {
    if (i > 0) text += u"\n";
    text += u"[" + FSections[i]->Name + u"]\n";
    for (const String& line : FSections[i]->Lines) text += line + u"\n";
  }
  return text;
}

String TMemIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
  // The parameter hides the type of the same name, so the struct keyword is needed to name the
  // type.
  const struct Section* s = FindSection(Section);
  if (!s) return Default;
  Integer i = s->Find(Ident);
  if (i < 0) return Default;
  const String& line = s->Lines[static_cast<std::size_t>(i)];
  // The value is everything after the first equals sign, untrimmed: "a= b=c" gives " b=c". A key
  // with nothing after the sign gives an empty string, not Default.
  return line.substr(line.find(u'=') + 1);
}

void TMemIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  // A missing section is created by the write.
  struct Section& s = AddSection(Section);
  Integer i = s.Find(Ident);
  // Replacing a line keeps its position but takes the caller's spelling of the key and loses any
  // spacing around the equals sign.
  String line = Ident + u"=" + Value;
  if (i < 0)
    s.Lines.push_back(line);
  else
    s.Lines[static_cast<std::size_t>(i)] = line;
}

// The list's former content is discarded, so an unknown section gives an empty list. Lines without
// a key name are left out.
void TMemIniFile::ReadSection(const String& Section, TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  if (const struct Section* s = FindSection(Section))
    for (const String& line : s->Lines) {
      String key = Section::KeyOf(line);
      if (!key.empty()) Strings->Add(key);
    }
  Strings->EndUpdate();
}

void TMemIniFile::ReadSections(TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  for (const auto& s : FSections) Strings->Add(s->Name);
  Strings->EndUpdate();
}

// Hands out whole lines, unlike ReadSection, and leaves out those without an equals sign.
void TMemIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  if (const struct Section* s = FindSection(Section))
    for (const String& line : s->Lines)
      if (line.find(u'=') != String::npos) Strings->Add(line);
  Strings->EndUpdate();
}

void TMemIniFile::EraseSection(const String& Section) {
  for (auto it = FSections.begin(); it != FSections.end(); ++it)
    if (SameText((*it)->Name, Section)) {
      FSections.erase(it);
      // The erase invalidates the iterator, so the loop must end here; unique names mean there is
      // no second match.
      return;
    }
}

void TMemIniFile::DeleteKey(const String& Section, const String& Ident) {
  if (struct Section* s = FindSection(Section)) {
    Integer i = s->Find(Ident);
    // Only the first match goes. If "x=1" and "x=2" were loaded, ReadString then answers 2. The
    // section remains even without lines.
    if (i >= 0) s->Lines.erase(s->Lines.begin() + i);
  }
}

void TMemIniFile::UpdateFile() {
  // Content without a file name has nowhere to go, so the call does nothing.
  if (FileName().empty()) return;
  // The whole file is written anew as UTF-8; a byte-order mark removed on loading is not put back.
  WriteFileReplacing(LocalFileName(FileName()), UTF8Encode(Text()));
}

}  // namespace quillary
