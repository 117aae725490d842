/*
 * Keeps an ordered list of text lines, each with an optional object pointer, and converts it to
 * and from plain text, delimited text, name and value lines, files and property streams. TStrings
 * builds this on virtual primitives such as Get, Insert and Delete; TStringList implements them
 * over a vector and adds sorting, duplicate rules, object ownership and change events. Bulk edits
 * run between BeginUpdate and EndUpdate, so the nested edits raise one pair of events. A sorted
 * list must stay in CompareStrings order, because Find searches it by halving.
 */
#include "platform/classes/stringlist.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/base/strings.h"
#include "platform/classes/encoding.h"
#include "platform/classes/reader.h"
#include "platform/classes/writer.h"

namespace quillary {
namespace {

const Char kLineBreak[] = u"\r\n";

// Ends an update on every way out of a scope.
class TUpdateScope {
 public:
  explicit TUpdateScope(TStrings& aStrings) : FStrings(aStrings) { FStrings.BeginUpdate(); }
  ~TUpdateScope() { FStrings.EndUpdate(); }
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;

 private:
  TStrings& FStrings;
};

// The text of stored bytes: a byte-order mark selects UTF-8 or UTF-16 LE/BE; without one the
// bytes are UTF-8. A lone trailing byte of UTF-16 becomes U+FFFD.
String DecodeText(const TBytes& aBytes) {
  const size_t n = aBytes.size();
  auto utf16 = [&](size_t start, bool bigEndian) {
    String result;
    result.reserve((n - start) / 2 + 1);
    size_t i = start;
    // Takes whole byte pairs only. For FE FF 00 41 00 the loop reads 00 41 as "A" and stops at
    // index 4, where the single byte left over becomes the replacement character.
    for (; i + 1 < n; i += 2) {
      Byte lo = bigEndian ? aBytes[i + 1] : aBytes[i];
      Byte hi = bigEndian ? aBytes[i] : aBytes[i + 1];
      result.push_back(static_cast<Char>(lo | (hi << 8)));
    }
    if (i < n) result.push_back(u'\uFFFD');
    return result;
  };
  if (n >= 3 && aBytes[0] == 0xEF && aBytes[1] == 0xBB && aBytes[2] == 0xBF)
    return UTF8ToString(std::string_view(reinterpret_cast<const char*>(aBytes.data()) + 3, n - 3));
  if (n >= 2 && aBytes[0] == 0xFF && aBytes[1] == 0xFE) return utf16(2, false);
  if (n >= 2 && aBytes[0] == 0xFE && aBytes[1] == 0xFF) return utf16(2, true);
  return UTF8ToString(std::string_view(reinterpret_cast<const char*>(aBytes.data()), n));
}

// Stored bytes of a text: UTF-8 without a byte-order mark.
std::string EncodeText(const String& aText) {
  return UTF8Encode(aText);
}

// Takes in NUL, tabs and line breaks along with the space, but no space characters from higher up
// in Unicode.
bool IsSpaceOrControl(Char c) {
  return c <= u' ';
}

// Inner quotes are doubled so that SetDelimited can undo them: a"b becomes "a""b".
String QuotedStr(const String& S, Char aQuote) {
  String result(1, aQuote);
  for (Char c : S) {
    result.push_back(c);
    if (c == aQuote) result.push_back(c);
  }
  result.push_back(aQuote);
  return result;
}

}  // namespace

// ---- TStrings

void TStrings::Error(const Char* aMessage, Integer aValue) {
  throw EStringListError(aMessage, {aValue});
}
void TStrings::Error(const Char* aMessage) {
  throw EStringListError(String(aMessage));
}

Integer TStrings::Add(const String& S) {
  Integer index = GetCount();
  Insert(index, S);
  return index;
}

Integer TStrings::AddObject(const String& S, TObject* aObject) {
  Integer index = Add(S);
  PutObject(index, aObject);
  return index;
}

void TStrings::AddStrings(const TStrings& aStrings) {
  TUpdateScope update(*this);
  // The count is fixed before the first add, so passing the list to itself ends after that many
  // steps.
  const Integer n = aStrings.GetCount();
  for (Integer i = 0; i < n; ++i) AddObject(aStrings.Get(i), aStrings.GetObject(i));
}

void TStrings::Assign(const TStrings& aSource) {
  // Without this test, Clear would empty the source before it was copied.
  if (&aSource == this) return;
  TUpdateScope update(*this);
  Clear();
  FDelimiter = aSource.FDelimiter;
  FQuoteChar = aSource.FQuoteChar;
  FNameValueSeparator = aSource.FNameValueSeparator;
  FStrictDelimiter = aSource.FStrictDelimiter;
  AddStrings(aSource);
}

void TStrings::Assign(TPersistent* Source) {
  if (Is<TStrings>(Source)) {
    Assign(*static_cast<TStrings*>(Source));
    return;
  }
  TPersistent::Assign(Source);
}

void TStrings::DefineProperties(TFiler* Filer) {
  bool hasData;
  // With an ancestor, the lines are written only when they differ from the ancestor's; without
  // one, only when there are any.
  if (auto* ancestor = Is<TStrings>(Filer->Ancestor()) ? static_cast<TStrings*>(Filer->Ancestor()) : nullptr)
    hasData = !Equals(*ancestor);
  else
    hasData = GetCount() > 0;
  Filer->DefineProperty(u"Strings", MakeMethod<&TStrings::ReadData>(this),
                        MakeMethod<&TStrings::WriteData>(this), hasData);
}

void TStrings::ReadData(TReader* Reader) {
  TUpdateScope update(*this);
  Reader->ReadListBegin();
  // Read whole before the lines are replaced, so that a malformed list changes nothing.
  std::vector<String> lines;
  while (!Reader->EndOfList()) lines.push_back(Reader->ReadString());
  Reader->ReadListEnd();
  Clear();
  for (const String& line : lines) Add(line);
}

void TStrings::WriteData(TWriter* Writer) {
  Writer->WriteListBegin();
  const Integer n = GetCount();
  // Only the text is stored. Attached objects are not written, and ReadData adds the lines back
  // without them.
  for (Integer i = 0; i < n; ++i) Writer->WriteString(Get(i));
  Writer->WriteListEnd();
}

void TStrings::BeginUpdate() {
  // The state change comes before the count goes up, because TStringList passes it to Changing,
  // which fires only while the update count is zero. If a handler throws here, the count is still
  // unchanged and TUpdateScope's destructor does not run, so the pairing holds.
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  if (FUpdateCount <= 0) return;
  // The count drops first, so that Changed sees zero and fires. Inner EndUpdate calls only lower
  // the count.
  if (--FUpdateCount == 0) SetUpdateState(false);
}

bool TStrings::Equals(const TStrings& aStrings) const {
  const Integer n = GetCount();
  // Equality is exact, character by character, and ignores objects; IndexOf instead goes through
  // CompareStrings and may disregard case.
  if (n != aStrings.GetCount()) return false;
  for (Integer i = 0; i < n; ++i)
    if (Get(i) != aStrings.Get(i)) return false;
  return true;
}

void TStrings::Exchange(Integer aIndex1, Integer aIndex2) {
  TUpdateScope update(*this);
  String s1 = Get(aIndex1);
  TObject* o1 = GetObject(aIndex1);
  String s2 = Get(aIndex2);
  TObject* o2 = GetObject(aIndex2);
  Put(aIndex1, s2);
  PutObject(aIndex1, o2);
  Put(aIndex2, s1);
  PutObject(aIndex2, o1);
}

Integer TStrings::IndexOf(const String& S) const {
  const Integer n = GetCount();
  for (Integer i = 0; i < n; ++i)
    if (CompareStrings(Get(i), S) == 0) return i;
  return -1;
}

Integer TStrings::IndexOfName(const String& aName) const {
  const Integer n = GetCount();
  for (Integer i = 0; i < n; ++i) {
    String s = Get(i);
    // The first separator splits the line, so with '=' the line "a=b=c" has the name "a" and the
    // value "b=c". A line without a separator matches no name, not even an empty one.
    size_t p = s.find(FNameValueSeparator);
    if (p != String::npos && CompareStrings(s.substr(0, p), aName) == 0) return i;
  }
  return -1;
}

Integer TStrings::IndexOfObject(const TObject* aObject) const {
  const Integer n = GetCount();
  for (Integer i = 0; i < n; ++i)
    if (GetObject(i) == aObject) return i;
  return -1;
}

void TStrings::InsertObject(Integer aIndex, const String& S, TObject* aObject) {
  Insert(aIndex, S);
  PutObject(aIndex, aObject);
}

void TStrings::Move(Integer aCurIndex, Integer aNewIndex) {
  if (aCurIndex == aNewIndex) return;
  // Checked before Delete, since a failed insert afterwards would lose the line. The new index
  // counts the list after removal: moving 0 to 2 in a, b, c gives b, c, a.
  if (aNewIndex < 0 || aNewIndex >= GetCount()) Error(SysConst::SListIndexError, aNewIndex);
  TUpdateScope update(*this);
  String s = Get(aCurIndex);
  TObject* o = GetObject(aCurIndex);
  Delete(aCurIndex);
  InsertObject(aNewIndex, s, o);
}

void TStrings::LoadFromStream(TStream& aStream) {
  // Reads from the current position to the end, so a caller can load the tail of a stream. A
  // position past the end gives an empty list.
  Int64 size = aStream.Size() - aStream.Position();
  TBytes bytes(static_cast<size_t>(std::max<Int64>(size, 0)));
  if (!bytes.empty()) aStream.ReadBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
  SetText(DecodeText(bytes));
}

void TStrings::LoadFromFile(const String& aFileName) {
  LoadFromFile(aFileName, nullptr);
}

void TStrings::LoadFromStream(TStream& aStream, const TEncoding* aEncoding) {
  if (!aEncoding) {
    LoadFromStream(aStream);
    return;
  }
  Int64 size = aStream.Size() - aStream.Position();
  TBytes bytes(static_cast<size_t>(std::max<Int64>(size, 0)));
  if (!bytes.empty()) aStream.ReadBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
  const TBytes mark = aEncoding->GetPreamble();
  // Only the given encoding's own mark is recognised and skipped; a different mark is decoded as
  // text. Detecting the encoding from the mark happens only when no encoding is passed.
  const bool marked =
      !mark.empty() && bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
  const Integer skip = marked ? static_cast<Integer>(mark.size()) : 0;
  const Integer count = static_cast<Integer>(bytes.size()) - skip;
  SetText(count > 0 ? aEncoding->GetString(bytes, skip, count) : String());
}

void TStrings::LoadFromFile(const String& aFileName, const TEncoding* aEncoding) {
  TFileStream stream(aFileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream, aEncoding);
}

void TStrings::SaveToStream(TStream& aStream) const {
  std::string bytes = EncodeText(Text());
  aStream.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
}

void TStrings::SaveToStream(TStream& aStream, const TEncoding* aEncoding) const {
  if (!aEncoding) {
    SaveToStream(aStream);
    return;
  }
  const TBytes bytes = aEncoding->GetBytes(Text());
  if (!bytes.empty()) aStream.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
}

void TStrings::SaveToFile(const String& aFileName) const {
  SaveToFile(aFileName, nullptr);
}

void TStrings::SaveToFile(const String& aFileName, const TEncoding* aEncoding) const {
  static std::atomic<Cardinal> saveCount{0};
  // The process id keeps processes apart and the counter keeps saves within one process apart. The
  // temporary file sits beside the target, so the rename stays in the same directory.
  const String tempName = aFileName + u".~" + IntToStr(::getpid()) + u"-" + IntToStr(++saveCount);
  const std::string target = LocalFileName(aFileName);
  const std::string temp = LocalFileName(tempName);
  try {
    {
      // The inner block closes the file before its mode is changed and it is renamed.
      TFileStream stream(tempName, fmCreate);
      SaveToStream(stream, aEncoding);
    }
    struct stat st;
    // An existing target passes its permission bits on to the replacement; otherwise the mode
    // given at creation stays.
    if (::stat(target.c_str(), &st) == 0) ::chmod(temp.c_str(), st.st_mode & 07777);
    // The target keeps its old contents until this rename replaces it in one step, so a failed
    // write leaves it untouched. The handler below removes the temporary file and passes the error
    // on.
    if (std::rename(temp.c_str(), target.c_str()) != 0)
      throw EFCreateError(SysConst::SFCreateErrorEx, {aFileName, Str(std::strerror(errno))});
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

String TStrings::Text() const {
  String result;
  const Integer n = GetCount();
  // Each line gets a break, the last one too: a, b gives "a\r\nb\r\n", which SetText reads back as
  // two lines.
  for (Integer i = 0; i < n; ++i) {
    result += Get(i);
    result += kLineBreak;
  }
  return result;
}

void TStrings::SetText(const String& aText) {
  TUpdateScope update(*this);
  Clear();
  const size_t n = aText.size();
  size_t p = 0;
  // CR, LF and CR LF each end a line, so "a\r\n\nb" gives a, an empty line and b. A break at the
  // very end adds no further line.
  while (p < n) {
    size_t start = p;
    while (p < n && aText[p] != u'\r' && aText[p] != u'\n') ++p;
    Add(aText.substr(start, p - start));
    if (p < n && aText[p] == u'\r') ++p;
    if (p < n && aText[p] == u'\n') ++p;
  }
}

String TStrings::CommaText() const {
  return GetDelimited(u',', u'"', false);
}
void TStrings::SetCommaText(const String& aText) {
  SetDelimited(aText, u',', u'"', false);
}
String TStrings::DelimitedText() const {
  return GetDelimited(FDelimiter, FQuoteChar, FStrictDelimiter);
}
void TStrings::SetDelimitedText(const String& aText) {
  SetDelimited(aText, FDelimiter, FQuoteChar, FStrictDelimiter);
}

String TStrings::GetDelimited(Char aDelimiter, Char aQuote, bool aStrict) const {
  const Integer n = GetCount();
  // A lone empty line must not read back as no line at all.
  if (n == 1 && Get(0).empty()) return String(2, aQuote);
  String result;
  for (Integer i = 0; i < n; ++i) {
    String s = Get(i);
    // Quotes a line holding anything SetDelimited would split on or misread. In strict mode spaces
    // are ordinary, so x y stays bare; otherwise it is quoted. An empty line among others needs no
    // quotes: a, empty, b gives a,,b with a comma.
    bool quote = std::any_of(s.begin(), s.end(), [&](Char c) {
      return c == aDelimiter || c == aQuote || c == 0 || (!aStrict && IsSpaceOrControl(c));
    });
    if (i > 0) result.push_back(aDelimiter);
    result += quote ? QuotedStr(s, aQuote) : s;
  }
  return result;
}

void TStrings::SetDelimited(const String& aText, Char aDelimiter, Char aQuote, bool aStrict) {
  TUpdateScope update(*this);
  Clear();
  const size_t n = aText.size();
  size_t p = 0;
  auto skipSpaces = [&] {
    if (!aStrict)
      while (p < n && IsSpaceOrControl(aText[p])) ++p;
  };
  skipSpaces();
  // Outside strict mode, spaces and control characters separate items as well as the delimiter.
  // With comma and double quote, the text a b,"c,d", gives four items: a, then b, then c,d and an
  // empty one.
  while (p < n) {
    String item;
    if (aText[p] == aQuote) {
      // Quoted: a doubled quote char stands for one; an unclosed quote runs to the end.
      ++p;
      while (p < n) {
        if (aText[p] == aQuote) {
          if (p + 1 < n && aText[p + 1] == aQuote) {
            item.push_back(aQuote);
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item.push_back(aText[p++]);
      }
    } else {
      size_t start = p;
      while (p < n && aText[p] != aDelimiter && (aStrict || !IsSpaceOrControl(aText[p]))) ++p;
      item = aText.substr(start, p - start);
    }
    Add(item);
    skipSpaces();
    if (p < n && aText[p] == aDelimiter) {
      ++p;
      // A delimiter at the very end announces one more empty item, which the loop would miss
      // because p has reached n. GetDelimited relies on this when the last line is empty.
      if (p == n) Add(String());
      skipSpaces();
    }
  }
}

String TStrings::Names(Integer aIndex) const {
  String s = Get(aIndex);
  size_t p = s.find(FNameValueSeparator);
  return p == String::npos ? String() : s.substr(0, p);
}

String TStrings::Values(const String& aName) const {
  Integer i = IndexOfName(aName);
  // A missing name and a name with an empty value both answer an empty string; IndexOfName tells
  // them apart.
  return i >= 0 ? ValueFromIndex(i) : String();
}

void TStrings::SetValues(const String& aName, const String& aValue) {
  Integer i = IndexOfName(aName);
  // Setting an empty value deletes the line, or does nothing when the name is absent.
  // SetValueFromIndex can leave a name with an empty value.
  if (aValue.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  String line = aName + FNameValueSeparator + aValue;
  if (i < 0)
    Add(line);
  else
    Put(i, line);
}

String TStrings::ValueFromIndex(Integer aIndex) const {
  String s = Get(aIndex);
  size_t p = s.find(FNameValueSeparator);
  return p == String::npos ? String() : s.substr(p + 1);
}

void TStrings::SetValueFromIndex(Integer aIndex, const String& aValue) {
  Put(aIndex, Names(aIndex) + FNameValueSeparator + aValue);
}

void TStrings::Put(Integer aIndex, const String& S) {
  // The object is fetched before Delete removes it with the line, then attached to the new text.
  // TStringList overrides this to change the text in place.
  TObject* o = GetObject(aIndex);
  TUpdateScope update(*this);
  Delete(aIndex);
  InsertObject(aIndex, S, o);
}

TObject* TStrings::GetObject(Integer) const {
  return nullptr;
}
void TStrings::PutObject(Integer, TObject*) {}
void TStrings::SetUpdateState(bool) {}

int TStrings::CompareStrings(const String& S1, const String& S2) const {
  return AnsiCompareText(S1, S2);
}

// ---- TStringList

TStringList::~TStringList() {
  // Handlers are dropped first, so nothing that happens while the objects are freed can call them
  // on a list being destroyed.
  FOnChange = nullptr;
  FOnChanging = nullptr;
  if (!FOwnsObjects) return;
  for (TStringItem& item : FList) {
    try {
      quillary::Free(item.FObject);
    } catch (...) {
      // Destructors never throw; the remaining objects are still freed.
    }
  }
}

void TStringList::CheckIndex(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= GetCount()) Error(SysConst::SListIndexError, aIndex);
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && FOnChange) FOnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && FOnChanging) FOnChanging(this);
}

void TStringList::SetUpdateState(bool aUpdating) {
  // Reached at the outermost BeginUpdate and EndUpdate, when the count is zero, so a whole batch
  // raises one Changing and one Changed.
  if (aUpdating)
    Changing();
  else
    Changed();
}

int TStringList::CompareStrings(const String& S1, const String& S2) const {
  return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

// Goes through AddObject instead of the inherited route by Insert, which a sorted list refuses.
Integer TStringList::Add(const String& S) {
  return AddObject(S, nullptr);
}

Integer TStringList::AddObject(const String& S, TObject* aObject) {
  Integer index;
  if (!FSorted) {
    index = GetCount();
  } else if (Find(S, index)) {
    switch (FDuplicates) {
      case dupIgnore:
        return index;  // the line is not added and aObject is not taken
      case dupError:
        // Error throws, so control never runs on into the dupAccept case.
        Error(SysConst::SDuplicateString);
      case dupAccept:
        break;
    }
  }
  InsertItem(index, S, aObject);
  return index;
}

void TStringList::InsertItem(Integer aIndex, const String& S, TObject* aObject) {
  // The caller must have settled the index within 0..count. Changing runs before the edit, so its
  // handler sees the old lines, and an exception from it leaves the list as it was.
  Changing();
  FList.insert(FList.begin() + aIndex, TStringItem{S, aObject});
  Changed();
}

void TStringList::Clear() {
  if (FList.empty()) return;
  Changing();
  std::vector<TStringItem> items;
  // The items are moved out first, so an object's destructor that looks at this list finds it
  // empty. One failing object does not stop the rest from being freed; the first error is raised
  // again after Changed.
  items.swap(FList);
  std::exception_ptr firstError;
  if (FOwnsObjects) {
    for (TStringItem& item : items) {
      try {
        quillary::Free(item.FObject);
      } catch (...) {
        if (!firstError) firstError = std::current_exception();
      }
    }
  }
  Changed();
  if (firstError) std::rethrow_exception(firstError);
}

void TStringList::Delete(Integer aIndex) {
  CheckIndex(aIndex);
  Changing();
  TObject* o = FList[aIndex].FObject;
  // The entry leaves the list before its object is freed, so the list never holds a pointer to a
  // freed object here.
  FList.erase(FList.begin() + aIndex);
  if (FOwnsObjects) quillary::Free(o);
  Changed();
}

void TStringList::Exchange(Integer aIndex1, Integer aIndex2) {
  CheckIndex(aIndex1);
  CheckIndex(aIndex2);
  Changing();
  std::swap(FList[aIndex1], FList[aIndex2]);
  Changed();
}

bool TStringList::Find(const String& S, Integer& aIndex) const {
  // Unsorted lists are searched line by line, and a missing line answers the count, which is the
  // append position.
  if (!FSorted) {
    aIndex = TStrings::IndexOf(S);
    if (aIndex >= 0) return true;
    aIndex = GetCount();
    return false;
  }
  bool found = false;
  Integer lo = 0;
  Integer hi = GetCount() - 1;
  // Lines before lo sort below S and lines after hi do not. Looking for b in a, c: a is lower, so
  // lo becomes 1; c is higher, so hi becomes 0; the answer is insertion index 1.
  while (lo <= hi) {
    Integer mid = lo + (hi - lo) / 2;
    int c = CompareStrings(FList[mid].FString, S);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Unless duplicates are accepted, one match is enough, and lo = mid with hi = mid - 1 ends
        // the loop. With dupAccept the search goes on to the left for the first equal line: in a,
        // b, b it meets b at 1, then a at 0, and answers 1.
        if (FDuplicates != dupAccept) lo = mid;
      }
    }
  }
  aIndex = lo;
  return found;
}

Integer TStringList::IndexOf(const String& S) const {
  if (!FSorted) return TStrings::IndexOf(S);
  Integer index;
  return Find(S, index) ? index : -1;
}

void TStringList::Insert(Integer aIndex, const String& S) {
  InsertObject(aIndex, S, nullptr);
}

void TStringList::InsertObject(Integer aIndex, const String& S, TObject* aObject) {
  if (FSorted) Error(SysConst::SSortedListError);
  // An index equal to the count is allowed and appends.
  if (aIndex < 0 || aIndex > GetCount()) Error(SysConst::SListIndexError, aIndex);
  InsertItem(aIndex, S, aObject);
}

void TStringList::Move(Integer aCurIndex, Integer aNewIndex) {
  // Checked before anything changes, so a refused move loses no line.
  if (FSorted) Error(SysConst::SSortedListError);
  if (aCurIndex == aNewIndex) return;
  CheckIndex(aCurIndex);
  CheckIndex(aNewIndex);
  Changing();
  TStringItem item = std::move(FList[aCurIndex]);
  FList.erase(FList.begin() + aCurIndex);
  // The new index applies after the erase has shifted later lines down, the same meaning as in
  // TStrings::Move.
  FList.insert(FList.begin() + aNewIndex, std::move(item));
  Changed();
}

void TStringList::SortItems() {
  // A stable sort keeps lines that compare equal, such as those differing only in case, in their
  // earlier order.
  std::stable_sort(FList.begin(), FList.end(), [this](const TStringItem& a, const TStringItem& b) {
    return CompareStrings(a.FString, b.FString) < 0;
  });
}

void TStringList::Sort() {
  if (FSorted || FList.size() < 2) return;
  Changing();
  SortItems();
  Changed();
}

void TStringList::CustomSort(TStringListSortCompare aCompare) {
  if (FSorted || FList.size() < 2 || !aCompare) return;
  Changing();
  // Heap sort in place: aCompare reads lines by their current index, and every index it gets
  // stays in range even when it is not a consistent order.
  const Integer n = GetCount();
  // Compares by position, not by value, so the lines must already stand in FList when aCompare is
  // called.
  auto less = [&](Integer a, Integer b) { return aCompare(this, a, b) < 0; };
  auto siftDown = [&](Integer root, Integer end) {
    // Moves the line at root down, swapping it with its larger child, until neither child is
    // larger. Children of root stand at 2 * root + 1 and the next index; end bounds the heap.
    for (Integer child; (child = 2 * root + 1) < end; root = child) {
      if (child + 1 < end && less(child, child + 1)) ++child;
      if (!less(root, child)) return;
      std::swap(FList[root], FList[child]);
    }
  };
  // Builds the heap from the last parent upward: with 5 lines that is index 1, then 0, as indexes
  // 2 to 4 have no children.
  for (Integer start = n / 2 - 1; start >= 0; --start) siftDown(start, n);
  for (Integer end = n - 1; end > 0; --end) {
    // The largest remaining line goes behind the shrinking heap, then the new top sinks to its
    // place. Unlike Sort, this does not keep equal lines in order.
    std::swap(FList[0], FList[end]);
    siftDown(0, end);
  }
  Changed();
}

void TStringList::SetSorted(bool aValue) {
  if (FSorted == aValue) return;
  // Sorting must come before the flag is set, because Sort returns at once on a list already
  // marked sorted.
  if (aValue) Sort();
  FSorted = aValue;
}

void TStringList::SetCaseSensitive(bool aValue) {
  if (FCaseSensitive == aValue) return;
  FCaseSensitive = aValue;
  if (FSorted) {
    // The new case rule can change the order Find depends on. The flag is lowered for a moment so
    // that Sort does the work.
    FSorted = false;
    Sort();
    FSorted = true;
  }
}

void TStringList::SetValues(const String& aName, const String& aValue) {
  Integer i = IndexOfName(aName);
  // Adding and deleting work on a sorted list as they are; only replacing an existing line needs
  // the path below, because Put refuses a sorted list.
  if (!FSorted || i < 0 || aValue.empty()) {
    TStrings::SetValues(aName, aValue);
    return;
  }
  // A sorted list takes no line in place: the line moves, with its object, to its new place.
  String line = aName + NameValueSeparator() + aValue;
  Changing();
  TObject* o = FList[i].FObject;
  // The old line is removed before Find runs, so the index found fits the shortened list.
  FList.erase(FList.begin() + i);
  Integer index;
  Find(line, index);
  FList.insert(FList.begin() + index, TStringItem{line, o});
  Changed();
}

String TStringList::Get(Integer aIndex) const {
  CheckIndex(aIndex);
  return FList[aIndex].FString;
}

void TStringList::Put(Integer aIndex, const String& S) {
  // New text could break the sort order, so it is refused here.
  if (FSorted) Error(SysConst::SSortedListError);
  CheckIndex(aIndex);
  Changing();
  FList[aIndex].FString = S;
  Changed();
}

TObject* TStringList::GetObject(Integer aIndex) const {
  CheckIndex(aIndex);
  return FList[aIndex].FObject;
}

void TStringList::PutObject(Integer aIndex, TObject* aObject) {
  // Allowed on a sorted list too, since the order depends only on the text.
  CheckIndex(aIndex);
  Changing();
  FList[aIndex].FObject = aObject;
  Changed();
}

}  // namespace quillary
