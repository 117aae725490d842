// String lists: the abstract TStrings (lines with an object each, name=value access, text and
// delimited forms, loading and saving) and TStringList, which keeps them in memory, sorted or not.
#pragma once

#include <vector>

#include "platform/base/exceptions.h"
#include "platform/base/method.h"
#include "platform/base/object.h"
#include "platform/base/typeinfo.h"
#include "platform/base/types.h"
#include "platform/classes/persistent.h"
#include "platform/classes/streams.h"

namespace quillary {

class TEncoding;

// In component streams a list stores its lines as the defined property "Strings": a list of strings,
// written only when there are lines (or, with an ancestor list, when the lines differ from its).
class TStrings : public TPersistent {
  QUILLARY_CLASS(TStrings, TPersistent)
 public:
  TStrings() = default;
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;
  ~TStrings() override = default;

  virtual Integer Add(const String& S);
  virtual Integer AddObject(const String& S, TObject* aObject);
  // Appends every line of aStrings with its object.
  virtual void AddStrings(const TStrings& aStrings);
  // Replaces the lines and objects with those of aSource, and takes its delimiter, quote char,
  // strict-delimiter and name-value settings.
  virtual void Assign(const TStrings& aSource);
  // A string list is copied as above; other sources are asked to assign themselves.
  void Assign(TPersistent* Source) override;
  void BeginUpdate();
  void EndUpdate();
  Integer UpdateCount() const { return FUpdateCount; }
  virtual void Clear() = 0;
  virtual void Delete(Integer aIndex) = 0;
  // Same lines in the same order, compared exactly; objects are not compared.
  bool Equals(const TStrings& aStrings) const;
  virtual void Exchange(Integer aIndex1, Integer aIndex2);
  virtual Integer IndexOf(const String& S) const;
  virtual Integer IndexOfName(const String& aName) const;
  virtual Integer IndexOfObject(const TObject* aObject) const;
  virtual void Insert(Integer aIndex, const String& S) = 0;
  virtual void InsertObject(Integer aIndex, const String& S, TObject* aObject);
  virtual void Move(Integer aCurIndex, Integer aNewIndex);

  // Reads the whole stream from its position: UTF-8, or UTF-16 LE/BE when a byte-order mark
  // says so. Raises EFOpenError when the file cannot be opened.
  virtual void LoadFromStream(TStream& aStream);
  virtual void LoadFromFile(const String& aFileName);
  // Writes Text as UTF-8 without a byte-order mark. SaveToFile replaces the file only once the
  // new contents are completely written.
  virtual void SaveToStream(TStream& aStream) const;
  virtual void SaveToFile(const String& aFileName) const;
  // The same in aEncoding: reading skips aEncoding's byte-order mark when the data begins with it
  // and decodes everything else with aEncoding; writing puts no mark. A nil aEncoding gives the
  // forms above.
  void LoadFromStream(TStream& aStream, const TEncoding* aEncoding);
  void LoadFromFile(const String& aFileName, const TEncoding* aEncoding);
  void SaveToStream(TStream& aStream, const TEncoding* aEncoding) const;
  void SaveToFile(const String& aFileName, const TEncoding* aEncoding) const;

  Integer Count() const { return GetCount(); }
  String Strings(Integer aIndex) const { return Get(aIndex); }
  void SetStrings(Integer aIndex, const String& S) { Put(aIndex, S); }
  TObject* Objects(Integer aIndex) const { return GetObject(aIndex); }
  void SetObjects(Integer aIndex, TObject* aObject) { PutObject(aIndex, aObject); }

  // Every line followed by CR LF.
  String Text() const;
  // Splits at CR, LF or CR LF; a final line break adds no empty line.
  virtual void SetText(const String& aText);
  // DelimitedText with ',' and '"', not strict.
  String CommaText() const;
  void SetCommaText(const String& aText);
  String DelimitedText() const;
  void SetDelimitedText(const String& aText);
  Char Delimiter() const { return FDelimiter; }
  void SetDelimiter(Char aValue) { FDelimiter = aValue; }
  Char QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(Char aValue) { FQuoteChar = aValue; }
  // When strict, only the delimiter separates items; otherwise spaces and control characters
  // separate them too.
  bool StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool aValue) { FStrictDelimiter = aValue; }

  Char NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(Char aValue) { FNameValueSeparator = aValue; }
  // The part before the separator; empty when the line has none.
  String Names(Integer aIndex) const;
  // The part after the separator of the first line named aName; empty when there is none.
  String Values(const String& aName) const;
  // Replaces or adds the line aName=aValue; an empty aValue deletes the line.
  virtual void SetValues(const String& aName, const String& aValue);
  String ValueFromIndex(Integer aIndex) const;
  // Line aIndex becomes its name, the separator and aValue (an empty value keeps "name=").
  void SetValueFromIndex(Integer aIndex, const String& aValue);

 protected:
  virtual String Get(Integer aIndex) const = 0;
  virtual void Put(Integer aIndex, const String& S);
  virtual TObject* GetObject(Integer aIndex) const;
  virtual void PutObject(Integer aIndex, TObject* aObject);
  virtual Integer GetCount() const = 0;
  // Called with true when the first BeginUpdate starts an update, with false when the last
  // EndUpdate ends it.
  virtual void SetUpdateState(bool aUpdating);
  // Locale-aware, ignoring case.
  virtual int CompareStrings(const String& S1, const String& S2) const;
  void DefineProperties(TFiler* Filer) override;
  [[noreturn]] static void Error(const Char* aMessage, Integer aValue);
  [[noreturn]] static void Error(const Char* aMessage);

 private:
  void ReadData(TReader* Reader);
  void WriteData(TWriter* Writer);
  String GetDelimited(Char aDelimiter, Char aQuote, bool aStrict) const;
  void SetDelimited(const String& aText, Char aDelimiter, Char aQuote, bool aStrict);
  Integer FUpdateCount = 0;
  Char FDelimiter = u',';
  Char FQuoteChar = u'"';
  Char FNameValueSeparator = u'=';
  bool FStrictDelimiter = false;
};

QUILLARY_ENUM(TDuplicates, dupIgnore, dupAccept, dupError)

class TStringList;
// Answers < 0, 0 or > 0 as line aIndex1 of aList sorts before, with or after line aIndex2.
using TStringListSortCompare = Integer (*)(TStringList* aList, Integer aIndex1, Integer aIndex2);

// Lines in memory. OnChanging and OnChange fire around every change made outside
// BeginUpdate/EndUpdate, and once around a whole update.
class TStringList : public TStrings {
  QUILLARY_CLASS(TStringList, TStrings)
 public:
  TStringList() = default;
  explicit TStringList(bool aOwnsObjects) : FOwnsObjects(aOwnsObjects) {}
  // Frees the objects when OwnsObjects is on.
  ~TStringList() override;

  // On a sorted list the line goes to its sorted place, and Duplicates decides what happens to a
  // line that is already present. Unsorted lists accept every line.
  Integer Add(const String& S) override;
  Integer AddObject(const String& S, TObject* aObject) override;
  void Clear() override;
  void Delete(Integer aIndex) override;
  void Exchange(Integer aIndex1, Integer aIndex2) override;
  // Binary search of a sorted list (a linear one when unsorted). Answers whether S is present;
  // aIndex gets its index (the first of equal lines when duplicates are accepted), or where it
  // would be inserted.
  virtual bool Find(const String& S, Integer& aIndex) const;
  Integer IndexOf(const String& S) const override;
  // Insert, InsertObject, SetStrings and Move raise EStringListError on a sorted list.
  void Insert(Integer aIndex, const String& S) override;
  void InsertObject(Integer aIndex, const String& S, TObject* aObject) override;
  void Move(Integer aCurIndex, Integer aNewIndex) override;
  virtual void Sort();
  virtual void CustomSort(TStringListSortCompare aCompare);
  // On a sorted list the new line moves to its sorted place.
  void SetValues(const String& aName, const String& aValue) override;

  bool Sorted() const { return FSorted; }
  // Turning it on sorts the list.
  void SetSorted(bool aValue);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates aValue) { FDuplicates = aValue; }
  // Off: locale-aware comparison ignoring case; on: locale-aware comparison with case.
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool aValue);
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool aValue) { FOwnsObjects = aValue; }

  TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent aValue) { FOnChange = aValue; }
  TNotifyEvent OnChanging() const { return FOnChanging; }
  void SetOnChanging(TNotifyEvent aValue) { FOnChanging = aValue; }

 protected:
  String Get(Integer aIndex) const override;
  void Put(Integer aIndex, const String& S) override;
  TObject* GetObject(Integer aIndex) const override;
  void PutObject(Integer aIndex, TObject* aObject) override;
  Integer GetCount() const override { return static_cast<Integer>(FList.size()); }
  void SetUpdateState(bool aUpdating) override;
  int CompareStrings(const String& S1, const String& S2) const override;
  virtual void Changed();
  virtual void Changing();
  void InsertItem(Integer aIndex, const String& S, TObject* aObject);

 private:
  struct TStringItem {
    String FString;
    TObject* FObject = nullptr;
  };
  void CheckIndex(Integer aIndex) const;
  void SortItems();

  std::vector<TStringItem> FList;
  TDuplicates FDuplicates = dupIgnore;
  bool FSorted = false;
  bool FCaseSensitive = false;
  bool FOwnsObjects = false;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnChanging;
};

}  // namespace quillary
