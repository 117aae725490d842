// Ini files: sections of "name=value" lines. TCustomIniFile gives the typed reads and writes over
// the string ones; TMemIniFile keeps a whole file in memory and writes it back on UpdateFile.
//
// Values are texts: integers in decimal (reads also take "$" and "0x" hexadecimal), Booleans as 1
// and 0, floating-point numbers in the shortest form that reads back as the same double ("0.1",
// "1e+20"), dates as yyyy-mm-dd, times as hh:nn:ss.zzz and both with a blank between. Reads also
// take the locale's forms of the format settings, as older files hold them. Section and key names
// compare ignoring case.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/object.h"
#include "platform/base/types.h"

namespace quillary {

class TStrings;
class TStringList;

class TCustomIniFile : public TObject {
  QUILLARY_CLASS(TCustomIniFile, TObject)
 public:
  explicit TCustomIniFile(const String& aFileName) : FFileName(aFileName) {}
  ~TCustomIniFile() override = default;

  const String& FileName() const { return FFileName; }

  virtual bool SectionExists(const String& Section);
  virtual bool ValueExists(const String& Section, const String& Ident);

  virtual String ReadString(const String& Section, const String& Ident, const String& Default) = 0;
  virtual void WriteString(const String& Section, const String& Ident, const String& Value) = 0;
  virtual Integer ReadInteger(const String& Section, const String& Ident, Integer Default);
  virtual void WriteInteger(const String& Section, const String& Ident, Integer Value);
  virtual bool ReadBool(const String& Section, const String& Ident, bool Default);
  virtual void WriteBool(const String& Section, const String& Ident, bool Value);
  virtual double ReadFloat(const String& Section, const String& Ident, double Default);
  virtual void WriteFloat(const String& Section, const String& Ident, double Value);
  virtual TDateTime ReadDate(const String& Section, const String& Ident, TDateTime Default);
  virtual void WriteDate(const String& Section, const String& Ident, TDateTime Value);
  virtual TDateTime ReadDateTime(const String& Section, const String& Ident, TDateTime Default);
  virtual void WriteDateTime(const String& Section, const String& Ident, TDateTime Value);
  virtual TDateTime ReadTime(const String& Section, const String& Ident, TDateTime Default);
  virtual void WriteTime(const String& Section, const String& Ident, TDateTime Value);

  // The key names of a section, the section names, and a section's "name=value" lines.
  virtual void ReadSection(const String& Section, TStrings* Strings) = 0;
  virtual void ReadSections(TStrings* Strings) = 0;
  virtual void ReadSectionValues(const String& Section, TStrings* Strings) = 0;
  virtual void EraseSection(const String& Section) = 0;
  virtual void DeleteKey(const String& Section, const String& Ident) = 0;
  virtual void UpdateFile() = 0;

 private:
  String FFileName;
};

// The text forms of the typed values, shared with the other stores that keep values as text.
String IniFloatToText(double aValue);
bool IniTextToFloat(const String& aText, double& aValue);
String IniDateToText(TDateTime aValue);
String IniTimeToText(TDateTime aValue);
String IniDateTimeToText(TDateTime aValue);
bool IniTextToDate(const String& aText, TDateTime& aValue);
bool IniTextToTime(const String& aText, TDateTime& aValue);
bool IniTextToDateTime(const String& aText, TDateTime& aValue);

class TMemIniFile : public TCustomIniFile {
  QUILLARY_CLASS(TMemIniFile, TCustomIniFile)
 public:
  // Largest file that is read; a bigger one reads as empty.
  static constexpr std::size_t MaxFileSize = 16 * 1024 * 1024;

  // Loads the file when it exists (UTF-8, a byte-order mark skipped); an empty name is memory only.
  // A '\' in the name is taken as a path delimiter.
  explicit TMemIniFile(const String& aFileName);
  ~TMemIniFile() override;

  String ReadString(const String& Section, const String& Ident, const String& Default) override;
  void WriteString(const String& Section, const String& Ident, const String& Value) override;
  void ReadSection(const String& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(const String& Section, TStrings* Strings) override;
  void EraseSection(const String& Section) override;
  void DeleteKey(const String& Section, const String& Ident) override;
  // Writes every section to the file (by a new file renamed over the old one); nothing for an
  // empty file name. Raises EFCreateError when the file cannot be written.
  void UpdateFile() override;

  void Clear();
  // The whole file as text, lines joined with line feeds.
  String Text() const;
  void SetText(const String& aText);

 private:
  struct Section;
  Section* FindSection(const String& aName) const;
  Section& AddSection(const String& aName);
  std::vector<std::unique_ptr<Section>> FSections;
};

}  // namespace quillary
