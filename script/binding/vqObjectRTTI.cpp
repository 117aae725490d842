/*
 * Exposes native list, string, graphics, form and border classes to scripts through one adapter
 * per class. Static member tables name what each adapter adds, and listing, describing and
 * parameter building are answered from them; CallMethod, GetPropValue and SetPropValue match the
 * name again and act on the object. A name that an adapter does not handle goes to its inherited
 * operation. Data crosses as untyped pointers, so both sides must agree on the width of each data
 * type. Counted start-up and shutdown calls register and unregister the adapters under one lock.
 */
#include "script/binding/vqObjectRTTI.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/kwEnum.h"
#include "core/kwUtilsPersistent.h"
#include "platform/base/strings.h"
#include "platform/classes/encoding.h"
#include "platform/classes/forms.h"
#include "platform/classes/lists.h"
#include "platform/classes/stringlist.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphics.h"
#include "reportlib/kwReportUtils.h"

namespace quillary {

namespace {

// ---------------------------------------------------------------------------------------------
// Member tables: what each adapter adds, described once and listed, described and given their
// parameters from the same rows.

enum TMemberKind : Byte { mkValue, mkClass, mkEnum, mkMethod, mkIndexed };

using TClassOf = TClass (*)();

// A plain function per class, so that a table row can hold its address. The class reference itself
// is fetched only when a record or a parameter list is built from the row.
template <class T>
TClass ClassOf() {
  return &T::StaticClass();
}

// One parameter of a method or indexed member. The position of a row in its list is the index that
// CallMethod uses to read the argument, so reordering rows means renumbering there. A Result row,
// where there is one, comes last.
struct TParamEntry {
  const Char* Name;
  TvqDataType DataType;
  // Null for parameters of simple types; MemberParams tests it before the call.
  TClassOf Class = nullptr;
  bool IsConst = false;
  // Set for a parameter that the call writes back, such as the Index of a string list's Find.
  bool IsVar = false;
};

// One member that an adapter adds. Kind decides which of the other fields count: Params is read
// for methods and indexed members only. The tables fill the fields by position, so a field
// inserted in the middle would shift the values of the existing rows.
struct TMemberEntry {
  const Char* Name;
  TMemberKind Kind;
  TvqDataType DataType = daUnknown;  // mkValue
  TClassOf Class = nullptr;          // mkClass
  const Char* EnumType = nullptr;    // mkEnum
  // Goes into the record that describes the member. The SetPropValue operations below do not
  // consult it; they go by name.
  bool ReadOnly = false;
  // False hides the member from the property list only. First, Last and Append are hidden in this
  // way and can still be described and called.
  bool Listed = true;
  bool Default = false;  // answers the empty name: List[i]
  std::vector<TParamEntry> Params = {};
};

using TMemberTable = std::vector<TMemberEntry>;

// An empty name is matched against the Default flag instead of the names, so in the TList table it
// finds Items. The first fitting row wins. The pointer stays usable after the call because the
// tables passed in are function-local statics.
const TMemberEntry* FindMember(const TMemberTable& aTable, const String& aName) {
  for (const TMemberEntry& m : aTable)
    if (aName.empty() ? m.Default : SameText(aName, m.Name)) return &m;
  return nullptr;
}

// Works in two passes, so that values and indexed members come before the methods whatever their
// order in the table. Hidden rows are skipped in both.
void ListMembers(const TMemberTable& aTable, TvqPropList* aPropList) {
  if (!aPropList) return;
  for (const TMemberEntry& m : aTable)
    if (m.Listed && m.Kind != mkMethod) aPropList->AddProp(m.Name);
  for (const TMemberEntry& m : aTable)
    if (m.Listed && m.Kind == mkMethod) aPropList->AddMethod(m.Name);
}

// Finds the row and lets the RTTI helper for its kind fill the record. The row's own name is
// passed on rather than aName, so the record has the table's spelling, and an empty name yields
// the name of the default member. False leaves the record untouched, which lets the caller try the
// inherited description next.
bool DescribeMember(const TvqRTTI* aRTTI, const TMemberTable& aTable, const String& aName,
                    TvqPropRec& aPropRec) {
  const TMemberEntry* m = FindMember(aTable, aName);
  if (!m) return false;
  switch (m->Kind) {
    case mkValue:
      aRTTI->PropToRec(m->Name, m->DataType, m->ReadOnly, aPropRec);
      break;
    // A class row must supply Class, since it is called here without a test.
    case mkClass:
      aRTTI->ClassPropToRec(m->Name, m->Class(), m->ReadOnly, aPropRec);
      break;
    case mkEnum:
      aRTTI->EnumPropToRec(m->Name, m->EnumType, m->ReadOnly, aPropRec);
      break;
    case mkMethod:
      // The flag also counts a lone Result record: First has one and is described with parameters,
      // while Clear has none.
      aRTTI->MethodToRec(m->Name, !m->Params.empty(), aPropRec);
      break;
    case mkIndexed:
      aRTTI->AccessSpecifierToRec(m->Name, aPropRec);
      break;
  }
  return true;
}

// A new parameter list for a method or indexed member of the table; nil for other names.
TvqParamList* MemberParams(const TMemberTable& aTable, const String& aName) {
  // The empty name is caught before the search, which would otherwise answer with the default
  // member. A method without parameters, such as Clear, still gets an empty list and not nil,
  // because nil tells the caller to ask the inherited adapter.
  const TMemberEntry* m = aName.empty() ? nullptr : FindMember(aTable, aName);
  if (!m || (m->Kind != mkMethod && m->Kind != mkIndexed)) return nullptr;
  auto* params = NewObject<TvqParamList>();
  for (const TParamEntry& p : m->Params)
    params->AddParam(p.Name, p.DataType, p.Class ? p.Class() : nullptr, String(), p.IsConst, p.IsVar);
  return params;
}

// ---------------------------------------------------------------------------------------------
// Reading arguments and writing results. Buffers have the width of their record's data type:
// Booleans one byte, characters two, enumerations the ordinal size of their registered type.

template <class T>
T Arg(const TvqParamList* aParams, Integer aIndex) {
  // The value is initialised first, so it is zero or an empty string if GetParamValue writes
  // nothing. T has to fit the record's data type: the callee sees only an untyped pointer, and for
  // a string it needs a constructed String to write to.
  T value{};
  aParams->GetParamValue(aIndex, &value);
  return value;
}

Integer IntArg(const TvqParamList* aParams, Integer aIndex) {
  return Arg<Integer>(aParams, aIndex);
}

String StrArg(const TvqParamList* aParams, Integer aIndex) {
  return Arg<String>(aParams, aIndex);
}

// The reference comes back unchecked, and may be nil. Code that looks into the object goes through
// ObjArgAs or tests it itself.
TObject* ObjArg(const TvqParamList* aParams, Integer aIndex) {
  return Arg<TObject*>(aParams, aIndex);
}

// An argument object of class T; nil for nil, a dead reference or another class.
template <class T>
T* ObjArgAs(const TvqParamList* aParams, Integer aIndex) {
  // Liveness is tested first, so that the class test and the cast are reached only for an object
  // that still exists.
  TObject* object = ObjArg(aParams, aIndex);
  return IsLiveObject(object) && Is<T>(object) ? static_cast<T*>(object) : nullptr;
}

// aValue is a local copy of exactly type T, and its address is what the record is filled from.
// Callers spell T out, as in SetResult<Integer>, so that the native result is converted to the
// record's width before its bytes are read.
template <class T>
void SetResult(TvqParamList* aParams, Integer aIndex, T aValue) {
  aParams->SetParamValue(aIndex, &aValue);
}

// The Boolean is turned into a one-byte 1 or 0, the form that TakeBool and the typed buffers use
// as well.
void SetBoolResult(TvqParamList* aParams, Integer aIndex, bool aValue) {
  SetResult<Byte>(aParams, aIndex, aValue ? 1 : 0);
}

void SetObjResult(TvqParamList* aParams, Integer aIndex, TObject* aValue) {
  SetResult<TObject*>(aParams, aIndex, aValue);
}

// The position of "Result": the last record.
Integer ResultIndex(const TvqParamList* aParams) {
  // An empty list would give -1, so callers check the count with HasParams first.
  return aParams->GetParamCount() - 1;
}

// Whether aParams has at least aCount records; a list that the class manager built from other
// records than ours is refused rather than read past its end.
bool HasParams(const TvqParamList* aParams, Integer aCount) {
  // Extra records are accepted. A null list is refused even for a count of 0, which is why
  // parameterless table methods such as Clear still need a list object.
  return aParams && aParams->GetParamCount() >= aCount;
}

// Null for an object of another class. The operations below then hand the request to the inherited
// adapter instead of failing it themselves. Unlike ObjArgAs, this makes no liveness test.
template <class T>
T* SelfAs(TObject* aObject) {
  return Is<T>(aObject) ? static_cast<T*>(aObject) : nullptr;
}

// Copies bytes, so the untyped destination needs no particular alignment, but T must be trivially
// copyable. Strings are assigned through a String pointer instead. The destination must have room
// for sizeof(T) bytes.
template <class T>
void Put(void* aValue, T aData) {
  std::memcpy(aValue, &aData, sizeof(T));
}

// The counterpart of Put: it reads exactly sizeof(T) bytes, so T has to be the type that the
// writer used.
template <class T>
T Take(const void* aValue) {
  T data;
  std::memcpy(&data, aValue, sizeof(T));
  return data;
}

void PutBool(void* aValue, bool aData) {
  Put<Byte>(aValue, aData ? 1 : 0);
}

// Any non-zero byte counts as True, not just the 1 that PutBool writes.
bool TakeBool(const void* aValue) {
  return Take<Byte>(aValue) != 0;
}

// Enumerations in the width that their registered type gives the buffer; a type that is not an
// enumeration in the registry (TColor is a number with names) takes four bytes.
Integer EnumWidth(const Char* aEnumType) {
  // The answer depends on the registry at the time of the call. TDuplicates, TPenMode and
  // TTransparentMode are registered by InitializeVqObjectRTTI, and before that they would be taken
  // as four bytes wide here.
  return vqEnumTypeInfo(aEnumType) ? kwDataTypeSize(daEnum, aEnumType) : 4;
}

// Writes no more bytes than the buffer has for the type. Ordinal 2 of a one-byte enumeration sets
// a single byte to 2, while a TColor fills four bytes.
void PutOrd(void* aValue, const Char* aEnumType, Integer aOrd) {
  switch (EnumWidth(aEnumType)) {
    case 1:
      Put<Byte>(aValue, static_cast<Byte>(aOrd));
      break;
    case 2:
      Put<Word>(aValue, static_cast<Word>(aOrd));
      break;
    default:
      Put<Integer>(aValue, aOrd);
  }
}

// One-byte and two-byte ordinals are widened without a sign: a byte of 255 comes back as 255 and
// not as -1. The range tests in the setters therefore see it as too large.
Integer TakeOrd(const void* aValue, const Char* aEnumType) {
  switch (EnumWidth(aEnumType)) {
    case 1:
      return Take<Byte>(aValue);
    case 2:
      return Take<Word>(aValue);
    default:
      return Take<Integer>(aValue);
  }
}

// Makes a new instance of T for a constructor call and stores it into the result record.
template <class T>
bool CreateInto(TvqParamList* aParams) {
  // At least two records are needed: the class that the script named and, last, Result. With
  // exactly two, the new object goes to index 1. No other reference to it is kept here.
  if (!HasParams(aParams, 2)) return false;
  SetObjResult(aParams, ResultIndex(aParams), NewObject<T>());
  return true;
}

// ---------------------------------------------------------------------------------------------
// The tables

const TParamEntry pIndex{u"Index", daInteger};
const TParamEntry pIndex1{u"Index1", daInteger};
const TParamEntry pIndex2{u"Index2", daInteger};
const TParamEntry pCurIndex{u"CurIndex", daInteger};
const TParamEntry pNewIndex{u"NewIndex", daInteger};
const TParamEntry pString{u"String", daString};
const TParamEntry pFileName{u"FileName", daString};
// The null stands for Class and the last value sets IsConst.
const TParamEntry pConstFilename{u"Filename", daString, nullptr, true};
const TParamEntry pResultInteger{u"Result", daInteger};
const TParamEntry pResultString{u"Result", daString};
const TParamEntry pResultBoolean{u"Result", daBoolean};
// Declared as a plain TObject, because the lists return whatever object they hold; a script sees
// no narrower class.
const TParamEntry pResultObject{u"Result", daClass, &ClassOf<TObject>};
const TParamEntry pItem{u"Item", daClass, &ClassOf<TObject>};
const TParamEntry pStrings{u"Strings", daClass, &ClassOf<TStrings>};
const TParamEntry pObject{u"Object", daClass, &ClassOf<TObject>};

// Without arguments this is the TList table; the overload with two arguments above fills a
// property list. A row only makes a name known. The work behind it is in TvqTListRTTI, which
// compares the same text, so a new or renamed row needs its branch there too. In the Items row,
// Index is parameter 0 and Result parameter 1, and the last flag makes it the default member.
const TMemberTable& ListMembers() {
  static const TMemberTable table = {
      {u"Count", mkValue, daInteger, nullptr, nullptr, true},
      {u"Items", mkIndexed, daUnknown, nullptr, nullptr, false, true, true, {pIndex, pResultObject}},
      {u"Add", mkMethod, daUnknown, nullptr, nullptr, false, true, false, {pItem, pResultInteger}},
      {u"Clear", mkMethod},
      {u"Delete", mkMethod, daUnknown, nullptr, nullptr, false, true, false, {pIndex}},
      {u"Exchange", mkMethod, daUnknown, nullptr, nullptr, false, true, false, {pIndex1, pIndex2}},
      {u"IndexOf", mkMethod, daUnknown, nullptr, nullptr, false, true, false, {pItem, pResultInteger}},
      {u"Insert", mkMethod, daUnknown, nullptr, nullptr, false, true, false, {pIndex, pItem}},
      {u"Move", mkMethod, daUnknown, nullptr, nullptr, false, true, false, {pCurIndex, pNewIndex}},
      {u"Remove", mkMethod, daUnknown, nullptr, nullptr, false, true, false, {pItem, pResultInteger}},
      {u"First", mkMethod, daUnknown, nullptr, nullptr, false, false, false, {pResultObject}},
      {u"Last", mkMethod, daUnknown, nullptr, nullptr, false, false, false, {pResultObject}},
  };
  return table;
}

// Only what an object list adds. Other names fail the search in this table and go on to the
// inherited adapter.
const TMemberTable& ObjectListMembers() {
  static const TMemberTable table = {
      {u"OwnsObjects", mkValue, daBoolean, nullptr, nullptr, true},
      {u"Extract",
       mkMethod,
       daUnknown,
       nullptr,
       nullptr,
       false,
       true,
       false,
       {{u"aObject", daClass, &ClassOf<TObject>}, pResultObject}},
  };
  return table;
}

// Strings is the default member, so an empty name leads to it. Values takes its key as a string,
// while the other indexed members take a number. AddObject has two arguments ahead of its result,
// which puts Result at index 2; CallMethod depends on that position.
const TMemberTable& StringsMembers() {
  static const TMemberTable table = {
      {u"CommaText", mkValue, daString},
      {u"Count", mkValue, daInteger, nullptr, nullptr, true},
      {u"DelimitedText", mkValue, daString},
      {u"Delimiter", mkValue, daChar},
      {u"Objects", mkIndexed, daUnknown, nullptr, nullptr, false, true, false, {pIndex, pResultObject}},
      {u"Strings", mkIndexed, daUnknown, nullptr, nullptr, false, true, true, {pIndex, pResultString}},
      {u"Text", mkValue, daString},
      {u"Names", mkIndexed, daUnknown, nullptr, nullptr, false, true, false, {pIndex, pResultString}},
      {u"QuoteChar", mkValue, daChar},
      {u"Values",
       mkIndexed,
       daUnknown,
       nullptr,
       nullptr,
       false,
       true,
       false,
       {{u"Name", daString}, pResultString}},
      {u"ValueFromIndex",
       mkIndexed,
       daUnknown,
       nullptr,
       nullptr,
       false,
       true,
       false,
       {pIndex, pResultString}},
      {u"Add", mkMethod, daUnknown, nullptr, nullptr, false, true, false, {pString, pResultInteger}},
      {u"AddObject",
       mkMethod,
       daUnknown,
       nullptr,
       nullptr,
       false,
       true,
       false,
       {pString, pObject, pResultInteger}},
      {u"AddStrings", mkMethod, daUnknown, nullptr, nullptr, false, true, false, {pStrings}},
      {u"BeginUpdate", mkMethod},
      {u"Clear", mkMethod},
      {u"Delete", mkMethod, daUnknown, nullptr, nullptr, false, true, false, {pIndex}},
      {u"EndUpdate", mkMethod},
      {u"Equals", mkMethod, daUnknown, nullptr, nullptr, false, true, false, {pStrings, pResultBoolean}},
      {u"Exchange", mkMethod, daUnknown, nullptr, nullptr, false, true, false, {pIndex1, pIndex2}},
      {u"IndexOf", mkMethod, daUnknown, nullptr, nullptr, false, true, false, {pString, pResultInteger}},
      {u"IndexOfName", mkMethod, daUnknown, nullptr, nullptr, false, true, false, {pString, pResultInteger}},
      {u"IndexOfObject",
       mkMethod,
       daUnknown,
       nullptr,
       nullptr,
       false,
       true,
       false,
       {pObject, pResultInteger}},
      {u"Insert", mkMethod, daUnknown, nullptr, nullptr, false, true, false, {pIndex, {u"S", daString}}},
      {u"InsertObject",
       mkMethod,
       daUnknown,
       nullptr,
       nullptr,
       false,
       true,
       false,
       {pIndex, {u"S", daString}, {u"aObject", daClass, &ClassOf<TObject>}}},
      {u"LoadFromFile", mkMethod, daUnknown, nullptr, nullptr, false, true, false, {pFileName}},
      {u"Move", mkMethod, daUnknown, nullptr, nullptr, false, true, false, {pCurIndex, pNewIndex}},
      {u"SaveToFile", mkMethod, daUnknown, nullptr, nullptr, false, true, false, {pFileName}},
      {u"Append", mkMethod, daUnknown, nullptr, nullptr, false, false, false, {pString}},
  };
  return table;
}

// In the Find row, the fifth value of the Index parameter sets IsVar, which marks it as written
// back. The method therefore has two outputs: Index at position 1 and Result at position 2.
const TMemberTable& StringListMembers() {
  static const TMemberTable table = {
      {u"CaseSensitive", mkValue, daBoolean},
      {u"Duplicates", mkEnum, daUnknown, nullptr, u"TDuplicates"},
      {u"Sorted", mkValue, daBoolean},
      // The found position (or where the string would go) is written back to Index.
      {u"Find",
       mkMethod,
       daUnknown,
       nullptr,
       nullptr,
       false,
       true,
       false,
       {pString, {u"Index", daInteger, nullptr, false, true}, pResultBoolean}},
      {u"Sort", mkMethod},
  };
  return table;
}

// LookupSettings is declared with the general class TPersistent, so the record promises no more
// than that about the object returned.
const TMemberTable& LookupListMembers() {
  static const TMemberTable table = {
      {u"HasNameValuePairs", mkValue, daBoolean, nullptr, nullptr, true},
      {u"LookupSettings", mkClass, daUnknown, &ClassOf<TPersistent>, nullptr, true},
  };
  return table;
}

// Bold, Italic, Underline and Strikeout are single style bits and must keep the names that
// FontStyleOf knows. Normal is no bit of its own; it stands for the empty style set and is handled
// apart.
const TMemberTable& FontMembers() {
  static const TMemberTable table = {
      {u"Bold", mkValue, daBoolean},      {u"Italic", mkValue, daBoolean},    {u"Normal", mkValue, daBoolean},
      {u"Underline", mkValue, daBoolean}, {u"Strikeout", mkValue, daBoolean},
  };
  return table;
}

// Height and Width are read-only here, whereas the three graphic references are described as
// writable.
const TMemberTable& PictureMembers() {
  static const TMemberTable table = {
      {u"Bitmap", mkClass, daUnknown, &ClassOf<TBitmap>},
      {u"Graphic", mkClass, daUnknown, &ClassOf<TGraphic>},
      {u"MetaFile", mkClass, daUnknown, &ClassOf<TMetafile>},
      {u"Height", mkValue, daInteger, nullptr, nullptr, true},
      {u"Width", mkValue, daInteger, nullptr, nullptr, true},
      {u"LoadFromFile", mkMethod, daUnknown, nullptr, nullptr, false, true, false, {pConstFilename}},
      {u"SaveToFile", mkMethod, daUnknown, nullptr, nullptr, false, true, false, {pConstFilename}},
  };
  return table;
}

const TMemberTable& GraphicMembers() {
  static const TMemberTable table = {
      {u"Empty", mkValue, daBoolean, nullptr, nullptr, true},
      {u"Transparent", mkValue, daBoolean},
      {u"Height", mkValue, daInteger},
      {u"Width", mkValue, daInteger},
      {u"LoadFromFile", mkMethod, daUnknown, nullptr, nullptr, false, true, false, {pConstFilename}},
      {u"SaveToFile", mkMethod, daUnknown, nullptr, nullptr, false, true, false, {pConstFilename}},
  };
  return table;
}

// Both members use the enumeration kind, but TColor is no registered enumeration, so its value
// travels in four bytes rather than in an ordinal's width.
const TMemberTable& BitmapMembers() {
  static const TMemberTable table = {
      {u"TransparentColor", mkEnum, daUnknown, nullptr, u"TColor"},
      {u"TransparentMode", mkEnum, daUnknown, nullptr, u"TTransparentMode"},
  };
  return table;
}

// Bitmap is a reference to an object, not an embedded value. Its setter checks the class again,
// because the record only describes what is expected.
const TMemberTable& BrushMembers() {
  static const TMemberTable table = {
      {u"Bitmap", mkClass, daUnknown, &ClassOf<TBitmap>},
      {u"Color", mkEnum, daUnknown, nullptr, u"TColor"},
      {u"Style", mkEnum, daUnknown, nullptr, u"TBrushStyle"},
  };
  return table;
}

const TMemberTable& PenMembers() {
  static const TMemberTable table = {
      {u"Color", mkEnum, daUnknown, nullptr, u"TColor"},
      {u"Mode", mkEnum, daUnknown, nullptr, u"TPenMode"},
      {u"Style", mkEnum, daUnknown, nullptr, u"TPenStyle"},
      // Read-only in its record; the pen publishes Width, so scripts reach the published one.
      {u"Width", mkValue, daInteger, nullptr, nullptr, true},
  };
  return table;
}

// The read-only flag shapes the record alone; the adapter's SetPropValue handles a write of
// ModalResult by name.
const TMemberTable& FormMembers() {
  static const TMemberTable table = {
      {u"ModalResult", mkValue, daInteger, nullptr, nullptr, true},
  };
  return table;
}

// Create has no row. Its parameter list needs an owner, and TvqTkwBorderRTTI::GetParams builds it
// by hand. All and None are derived from the four sides and are not stored separately.
const TMemberTable& BorderMembers() {
  static const TMemberTable table = {
      {u"Owner", mkClass, daUnknown, &ClassOf<TComponent>, nullptr, true},
      {u"Left", mkValue, daBoolean},
      {u"Top", mkValue, daBoolean},
      {u"Right", mkValue, daBoolean},
      {u"Bottom", mkValue, daBoolean},
      {u"All", mkValue, daBoolean},
      {u"None", mkValue, daBoolean},
  };
  return table;
}

}  // namespace

// The operations that only consult the table are the same for every adapter.
#define QUILLARY_VQ_TABLE_OPS(Adapter, Adapted, Table)                                           \
  TClass Adapter::RefClass() const {                                                             \
    return &Adapted::StaticClass();                                                              \
  }                                                                                              \
  void Adapter::GetPropList(TClass aClass, TvqPropList* aPropList) const {                       \
    inherited::GetPropList(aClass, aPropList);                                                   \
    ListMembers(Table(), aPropList);                                                             \
  }                                                                                              \
  bool Adapter::GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const { \
    return DescribeMember(this, Table(), aPropName, aPropRec) ||                                 \
           inherited::GetPropRec(aClass, aPropName, aPropRec);                                   \
  }

// Kept apart from the table operations because the border adapter writes its own GetParams. A list
// from the own table wins; the inherited adapter is asked only when there is none.
#define QUILLARY_VQ_PARAMS_OP(Adapter, Table)                         \
  TvqParamList* Adapter::GetParams(const String& aMethodName) const { \
    TvqParamList* params = MemberParams(Table(), aMethodName);        \
    return params ? params : inherited::GetParams(aMethodName);       \
  }

// Each use names the adapter, the native class that RefClass reports and the table. The generated
// GetPropList puts inherited names ahead of the adapter's own, while GetPropRec looks in the own
// table first, so an own row takes precedence over an inherited one of the same name.
QUILLARY_VQ_TABLE_OPS(TvqTListRTTI, TList, ListMembers)
QUILLARY_VQ_PARAMS_OP(TvqTListRTTI, ListMembers)
QUILLARY_VQ_TABLE_OPS(TvqObjectListRTTI, TObjectList, ObjectListMembers)
QUILLARY_VQ_PARAMS_OP(TvqObjectListRTTI, ObjectListMembers)
QUILLARY_VQ_TABLE_OPS(TvqTStringsRTTI, TStrings, StringsMembers)
QUILLARY_VQ_PARAMS_OP(TvqTStringsRTTI, StringsMembers)
QUILLARY_VQ_TABLE_OPS(TvqTStringListRTTI, TStringList, StringListMembers)
QUILLARY_VQ_PARAMS_OP(TvqTStringListRTTI, StringListMembers)
QUILLARY_VQ_TABLE_OPS(TvqTkwLookupListRTTI, TkwLookupList, LookupListMembers)
QUILLARY_VQ_PARAMS_OP(TvqTkwLookupListRTTI, LookupListMembers)
QUILLARY_VQ_TABLE_OPS(TvqTFontRTTI, TFont, FontMembers)
QUILLARY_VQ_PARAMS_OP(TvqTFontRTTI, FontMembers)
QUILLARY_VQ_TABLE_OPS(TvqTPictureRTTI, TPicture, PictureMembers)
QUILLARY_VQ_PARAMS_OP(TvqTPictureRTTI, PictureMembers)
QUILLARY_VQ_TABLE_OPS(TvqTGraphicRTTI, TGraphic, GraphicMembers)
QUILLARY_VQ_PARAMS_OP(TvqTGraphicRTTI, GraphicMembers)
QUILLARY_VQ_TABLE_OPS(TvqTBitmapRTTI, TBitmap, BitmapMembers)
QUILLARY_VQ_PARAMS_OP(TvqTBitmapRTTI, BitmapMembers)
QUILLARY_VQ_TABLE_OPS(TvqTBrushRTTI, TBrush, BrushMembers)
QUILLARY_VQ_PARAMS_OP(TvqTBrushRTTI, BrushMembers)
QUILLARY_VQ_TABLE_OPS(TvqTPenRTTI, TPen, PenMembers)
QUILLARY_VQ_PARAMS_OP(TvqTPenRTTI, PenMembers)
QUILLARY_VQ_TABLE_OPS(TvqTCustomFormRTTI, TCustomForm, FormMembers)
QUILLARY_VQ_PARAMS_OP(TvqTCustomFormRTTI, FormMembers)
QUILLARY_VQ_TABLE_OPS(TvqTkwBorderRTTI, TkwBorder, BorderMembers)

#undef QUILLARY_VQ_TABLE_OPS
#undef QUILLARY_VQ_PARAMS_OP

// ---------------------------------------------------------------------------------------------
// TvqTListRTTI

bool TvqTListRTTI::CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                              bool aGet) const {
  // Runs in three steps: find the row, check the record count, then pick the branch by name. An
  // object of another class, an empty or unknown name and a value member such as Count go to the
  // inherited adapter.
  auto* list = SelfAs<TList>(aObject);
  // The table is the gate to the chain below: a branch whose name has no row is not reached.
  const TMemberEntry* m = list && !aMethodName.empty() ? FindMember(ListMembers(), aMethodName) : nullptr;
  if (!m || m->Kind == mkValue) return inherited::CallMethod(aObject, aMethodName, aParams, aGet);
  // The needed count comes from the row, so Items asks for two records and Delete for one. The
  // fixed indices in the branches rely on this check.
  if (!HasParams(aParams, static_cast<Integer>(m->Params.size()))) return false;
  // An object list's own operations apply to it, so that its ownership rules hold.
  auto* objects = SelfAs<TObjectList>(aObject);
  const String& name = aMethodName;
  if (SameText(name, u"Items")) {
    // Only the indexed member looks at aGet. Record 1 serves both directions: a read stores the
    // item in it, and an assignment finds the new item there.
    if (aGet)
      SetObjResult(aParams, 1, static_cast<TObject*>(list->Items(IntArg(aParams, 0))));
    else if (objects)
      objects->SetItems(IntArg(aParams, 0), ObjArg(aParams, 1));
    else
      list->SetItems(IntArg(aParams, 0), ObjArg(aParams, 1));
  } else if (SameText(name, u"Add")) {
    // Record 0 is the item and record 1 takes the value that Add returns. The list is called
    // through its own class when it is an object list, as in the Items assignment.
    SetResult<Integer>(aParams, 1,
                       objects ? objects->Add(ObjArg(aParams, 0)) : list->Add(ObjArg(aParams, 0)));
  } else if (SameText(name, u"Clear")) {
    list->Clear();
  } else if (SameText(name, u"Delete")) {
    list->Delete(IntArg(aParams, 0));
  } else if (SameText(name, u"Exchange")) {
    list->Exchange(IntArg(aParams, 0), IntArg(aParams, 1));
  } else if (SameText(name, u"First")) {
    // There are no arguments, so Result is record 0 here and in Last.
    SetObjResult(aParams, 0, static_cast<TObject*>(list->First()));
  } else if (SameText(name, u"Last")) {
    SetObjResult(aParams, 0, static_cast<TObject*>(list->Last()));
  } else if (SameText(name, u"IndexOf")) {
    SetResult<Integer>(aParams, 1, list->IndexOf(ObjArg(aParams, 0)));
  } else if (SameText(name, u"Insert")) {
    list->Insert(IntArg(aParams, 0), ObjArg(aParams, 1));
  } else if (SameText(name, u"Move")) {
    list->Move(IntArg(aParams, 0), IntArg(aParams, 1));
  } else if (SameText(name, u"Remove")) {
    SetResult<Integer>(aParams, 1, list->Remove(ObjArg(aParams, 0)));
  }
  // True means that the name was handled and the call was made. It says nothing about whether the
  // list changed.
  return true;
}

bool TvqTListRTTI::GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const {
  auto* list = SelfAs<TList>(aObject);
  // A null destination is not written to; such a request goes on to the inherited adapter like an
  // unknown name.
  if (list && aValue && SameText(aPropName, u"Count")) {
    Put<Integer>(aValue, list->Count());
    return true;
  }
  return inherited::GetPropValue(aObject, aPropName, aValue);
}

bool TvqTListRTTI::SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const {
  // Count is the only value in the table and has no write here, so each assignment is left to the
  // inherited adapter.
  return inherited::SetPropValue(aObject, aPropName, aValue);
}

// ---------------------------------------------------------------------------------------------
// TvqObjectListRTTI

bool TvqObjectListRTTI::CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                                   bool aGet) const {
  auto* list = SelfAs<TObjectList>(aObject);
  // The one call that this adapter adds. It is tested before the inherited operation is asked, and
  // any other name, or an object that is no object list, passes through unchanged.
  if (list && SameText(aMethodName, u"Extract")) {
    if (!HasParams(aParams, 2)) return false;
    // The argument is record 0, and record 1 takes what Extract returns.
    SetObjResult(aParams, 1, list->Extract(ObjArg(aParams, 0)));
    return true;
  }
  return inherited::CallMethod(aObject, aMethodName, aParams, aGet);
}

bool TvqObjectListRTTI::GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const {
  auto* list = SelfAs<TObjectList>(aObject);
  if (list && aValue && SameText(aPropName, u"OwnsObjects")) {
    PutBool(aValue, list->OwnsObjects());
    return true;
  }
  return inherited::GetPropValue(aObject, aPropName, aValue);
}

bool TvqObjectListRTTI::SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const {
  // OwnsObjects can be read through this adapter, but a write finds no branch here and goes to the
  // inherited adapter.
  return inherited::SetPropValue(aObject, aPropName, aValue);
}

// ---------------------------------------------------------------------------------------------
// TvqTStringsRTTI

bool TvqTStringsRTTI::CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                                 bool aGet) const {
  // Follows the same steps as the TList adapter: a row must exist, must not be a plain value, and
  // fixes how many records are required before any index is used.
  auto* lines = SelfAs<TStrings>(aObject);
  const TMemberEntry* m = lines && !aMethodName.empty() ? FindMember(StringsMembers(), aMethodName) : nullptr;
  if (!m || m->Kind == mkValue) return inherited::CallMethod(aObject, aMethodName, aParams, aGet);
  if (!HasParams(aParams, static_cast<Integer>(m->Params.size()))) return false;
  const String& name = aMethodName;
  if (SameText(name, u"Strings")) {
    // A read stores the line in record 1; an assignment takes the new text from the same record.
    // Objects, Values and ValueFromIndex work in the same way.
    if (aGet)
      SetResult<String>(aParams, 1, lines->Strings(IntArg(aParams, 0)));
    else
      lines->SetStrings(IntArg(aParams, 0), StrArg(aParams, 1));
  } else if (SameText(name, u"Objects")) {
    if (aGet)
      SetObjResult(aParams, 1, lines->Objects(IntArg(aParams, 0)));
    else
      lines->SetObjects(IntArg(aParams, 0), ObjArg(aParams, 1));
  } else if (SameText(name, u"Names")) {
    // Names has no write: an assignment to it changes nothing.
    if (aGet) SetResult<String>(aParams, 1, lines->Names(IntArg(aParams, 0)));
  } else if (SameText(name, u"Values")) {
    // Record 0 is the key as text and not a position, so it is read as a string in both
    // directions.
    if (aGet)
      SetResult<String>(aParams, 1, lines->Values(StrArg(aParams, 0)));
    else
      lines->SetValues(StrArg(aParams, 0), StrArg(aParams, 1));
  } else if (SameText(name, u"ValueFromIndex")) {
    if (aGet)
      SetResult<String>(aParams, 1, lines->ValueFromIndex(IntArg(aParams, 0)));
    else
      lines->SetValueFromIndex(IntArg(aParams, 0), StrArg(aParams, 1));
  } else if (SameText(name, u"Add")) {
    SetResult<Integer>(aParams, 1, lines->Add(StrArg(aParams, 0)));
  } else if (SameText(name, u"AddObject")) {
    // With two arguments, the returned index belongs in record 2, not in record 1 as for Add.
    SetResult<Integer>(aParams, 2, lines->AddObject(StrArg(aParams, 0), ObjArg(aParams, 1)));
  } else if (SameText(name, u"AddStrings")) {
    // An argument that is nil, dead or no TStrings adds nothing, and the call still counts as
    // handled.
    if (TStrings* other = ObjArgAs<TStrings>(aParams, 0)) lines->AddStrings(*other);
  } else if (SameText(name, u"Append")) {
    // The same native call as Add, but the returned position is dropped, since the Append row has
    // no Result record to take it.
    lines->Add(StrArg(aParams, 0));
  } else if (SameText(name, u"BeginUpdate")) {
    lines->BeginUpdate();
  } else if (SameText(name, u"EndUpdate")) {
    lines->EndUpdate();
  } else if (SameText(name, u"Clear")) {
    lines->Clear();
  } else if (SameText(name, u"Delete")) {
    lines->Delete(IntArg(aParams, 0));
  } else if (SameText(name, u"Equals")) {
    // An unusable argument makes the comparison False instead of refusing the call. The && tests
    // the pointer before it is dereferenced, and the result goes to record 1.
    TStrings* other = ObjArgAs<TStrings>(aParams, 0);
    SetBoolResult(aParams, 1, other && lines->Equals(*other));
  } else if (SameText(name, u"Exchange")) {
    lines->Exchange(IntArg(aParams, 0), IntArg(aParams, 1));
  } else if (SameText(name, u"IndexOf")) {
    SetResult<Integer>(aParams, 1, lines->IndexOf(StrArg(aParams, 0)));
  } else if (SameText(name, u"IndexOfName")) {
    SetResult<Integer>(aParams, 1, lines->IndexOfName(StrArg(aParams, 0)));
  } else if (SameText(name, u"IndexOfObject")) {
    SetResult<Integer>(aParams, 1, lines->IndexOfObject(ObjArg(aParams, 0)));
  } else if (SameText(name, u"Insert")) {
    lines->Insert(IntArg(aParams, 0), StrArg(aParams, 1));
  } else if (SameText(name, u"InsertObject")) {
    lines->InsertObject(IntArg(aParams, 0), StrArg(aParams, 1), ObjArg(aParams, 2));
  } else if (SameText(name, u"LoadFromFile")) {
    // Script files are in the host's default text encoding, named explicitly both ways.
    lines->LoadFromFile(StrArg(aParams, 0), TEncoding::Default());
  } else if (SameText(name, u"SaveToFile")) {
    lines->SaveToFile(StrArg(aParams, 0), TEncoding::Default());
  } else if (SameText(name, u"Move")) {
    lines->Move(IntArg(aParams, 0), IntArg(aParams, 1));
  }
  return true;
}

bool TvqTStringsRTTI::GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const {
  auto* lines = SelfAs<TStrings>(aObject);
  // For the text members aValue must point to a constructed String, because it is assigned to and
  // not copied as bytes. Delimiter and QuoteChar need room for one Char, and Count for one
  // Integer.
  if (lines && aValue) {
    if (SameText(aPropName, u"Count"))
      Put<Integer>(aValue, lines->Count());
    else if (SameText(aPropName, u"Text"))
      *static_cast<String*>(aValue) = lines->Text();
    else if (SameText(aPropName, u"CommaText"))
      *static_cast<String*>(aValue) = lines->CommaText();
    else if (SameText(aPropName, u"DelimitedText"))
      *static_cast<String*>(aValue) = lines->DelimitedText();
    else if (SameText(aPropName, u"Delimiter"))
      Put<Char>(aValue, lines->Delimiter());
    else if (SameText(aPropName, u"QuoteChar"))
      Put<Char>(aValue, lines->QuoteChar());
    else
      return inherited::GetPropValue(aObject, aPropName, aValue);
    // Shared by the branches above that filled the destination; the last branch has already
    // returned the inherited answer.
    return true;
  }
  return inherited::GetPropValue(aObject, aPropName, aValue);
}

bool TvqTStringsRTTI::SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const {
  auto* lines = SelfAs<TStrings>(aObject);
  // aValue is read with the same types as in GetPropValue. Count has no branch, so an attempt to
  // set it is passed to the inherited adapter.
  if (lines && aValue) {
    if (SameText(aPropName, u"Text"))
      lines->SetText(*static_cast<const String*>(aValue));
    else if (SameText(aPropName, u"CommaText"))
      lines->SetCommaText(*static_cast<const String*>(aValue));
    else if (SameText(aPropName, u"DelimitedText"))
      lines->SetDelimitedText(*static_cast<const String*>(aValue));
    else if (SameText(aPropName, u"Delimiter"))
      lines->SetDelimiter(Take<Char>(aValue));
    else if (SameText(aPropName, u"QuoteChar"))
      lines->SetQuoteChar(Take<Char>(aValue));
    else
      return inherited::SetPropValue(aObject, aPropName, aValue);
    return true;
  }
  return inherited::SetPropValue(aObject, aPropName, aValue);
}

// ---------------------------------------------------------------------------------------------
// TvqTStringListRTTI

bool TvqTStringListRTTI::CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                                    bool aGet) const {
  // Tested before the object is looked at, so a constructor call works with a null aObject. Create
  // has no row in the table, which leaves its parameter list to the inherited GetParams.
  if (SameText(aMethodName, u"Create")) return CreateInto<TStringList>(aParams);
  auto* list = SelfAs<TStringList>(aObject);
  if (list && SameText(aMethodName, u"Find")) {
    if (!HasParams(aParams, 3)) return false;
    // Index goes in and out: the script's value is read, Find may change it, and record 1 gets it
    // back whether or not the string was found. In a sorted list of a and c, a search for b gives
    // False in record 2 and position 1 in record 1, the place where b would go.
    Integer index = IntArg(aParams, 1);
    const bool found = list->Find(StrArg(aParams, 0), index);
    SetResult<Integer>(aParams, 1, index);
    SetBoolResult(aParams, 2, found);
    return true;
  }
  if (list && SameText(aMethodName, u"Sort")) {
    // Sort uses no records, so aParams is not examined and may be null here.
    list->Sort();
    return true;
  }
  return inherited::CallMethod(aObject, aMethodName, aParams, aGet);
}

bool TvqTStringListRTTI::GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const {
  auto* list = SelfAs<TStringList>(aObject);
  if (list && aValue) {
    // The two Booleans take one byte. Duplicates is written in the width of its registered type,
    // and a reader has to use the same type name to get the same width.
    if (SameText(aPropName, u"CaseSensitive"))
      PutBool(aValue, list->CaseSensitive());
    else if (SameText(aPropName, u"Sorted"))
      PutBool(aValue, list->Sorted());
    else if (SameText(aPropName, u"Duplicates"))
      PutOrd(aValue, u"TDuplicates", list->Duplicates());
    else
      return inherited::GetPropValue(aObject, aPropName, aValue);
    return true;
  }
  return inherited::GetPropValue(aObject, aPropName, aValue);
}

bool TvqTStringListRTTI::SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const {
  auto* list = SelfAs<TStringList>(aObject);
  if (list && aValue) {
    if (SameText(aPropName, u"CaseSensitive")) {
      list->SetCaseSensitive(TakeBool(aValue));
    } else if (SameText(aPropName, u"Sorted")) {
      list->SetSorted(TakeBool(aValue));
    } else if (SameText(aPropName, u"Duplicates")) {
      // An ordinal beyond the policies is refused rather than stored as a policy that does not exist.
      const Integer ord = TakeOrd(aValue, u"TDuplicates");
      if (ord < dupIgnore || ord > dupError) return false;
      // The cast is valid only after the range test above.
      list->SetDuplicates(static_cast<TDuplicates>(ord));
    } else {
      return inherited::SetPropValue(aObject, aPropName, aValue);
    }
    return true;
  }
  return inherited::SetPropValue(aObject, aPropName, aValue);
}

// ---------------------------------------------------------------------------------------------
// TvqTkwLookupListRTTI

bool TvqTkwLookupListRTTI::CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                                      bool aGet) const {
  // The table holds no row for Create, so this branch is what makes the constructor work. It needs
  // no existing lookup list.
  if (SameText(aMethodName, u"Create")) return CreateInto<TkwLookupList>(aParams);
  return inherited::CallMethod(aObject, aMethodName, aParams, aGet);
}

bool TvqTkwLookupListRTTI::GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const {
  auto* list = SelfAs<TkwLookupList>(aObject);
  if (list && aValue) {
    // HasNameValuePairs fills one byte, while LookupSettings fills a whole pointer. Put is told
    // TObject* explicitly, so the reference is converted to that type before its bytes are copied,
    // which is the type a reader takes out.
    if (SameText(aPropName, u"HasNameValuePairs"))
      PutBool(aValue, list->HasNameValuePairs());
    else if (SameText(aPropName, u"LookupSettings"))
      Put<TObject*>(aValue, list->LookupSettings());
    else
      return inherited::GetPropValue(aObject, aPropName, aValue);
    return true;
  }
  return inherited::GetPropValue(aObject, aPropName, aValue);
}

bool TvqTkwLookupListRTTI::SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const {
  // Both members of the table are read-only, so there is nothing to write at this level.
  return inherited::SetPropValue(aObject, aPropName, aValue);
}

// ---------------------------------------------------------------------------------------------
// TvqTFontRTTI

namespace {

// The style bit of a Boolean font member; Normal and other names have none.
bool FontStyleOf(const String& aName, TFontStyle& aStyle) {
  // Maps member names to style bits for both the getter and the setter, so the two cannot
  // disagree. On False, aStyle is left unset and must not be used.
  static const struct {
    const Char* Name;
    TFontStyle Style;
  } kStyles[] = {
      {u"Bold", fsBold}, {u"Italic", fsItalic}, {u"Underline", fsUnderline}, {u"Strikeout", fsStrikeOut}};
  for (const auto& s : kStyles)
    if (SameText(aName, s.Name)) {
      aStyle = s.Style;
      return true;
    }
  return false;
}

}  // namespace

bool TvqTFontRTTI::CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                              bool aGet) const {
  // Answered without an instance, as in the other adapters with a constructor.
  if (SameText(aMethodName, u"Create")) return CreateInto<TFont>(aParams);
  return inherited::CallMethod(aObject, aMethodName, aParams, aGet);
}

bool TvqTFontRTTI::GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const {
  auto* font = SelfAs<TFont>(aObject);
  TFontStyle style;
  // style has no value until FontStyleOf succeeds, so that call stands last in the condition and
  // the variable is used only inside the branch.
  if (font && aValue && FontStyleOf(aPropName, style)) {
    PutBool(aValue, font->Style().Contains(style));
    return true;
  }
  if (font && aValue && SameText(aPropName, u"Normal")) {
    // True only when no style bit is set at all; a font that is just underlined is not Normal.
    PutBool(aValue, font->Style().Empty());
    return true;
  }
  return inherited::GetPropValue(aObject, aPropName, aValue);
}

bool TvqTFontRTTI::SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const {
  auto* font = SelfAs<TFont>(aObject);
  TFontStyle style;
  if (font && aValue && FontStyleOf(aPropName, style)) {
    // The whole style set is copied, changed in one bit and handed back, so the other bits
    // survive. Setting Bold to False on a bold italic font leaves italic.
    TFontStyles styles = font->Style();
    if (TakeBool(aValue))
      styles.Include(style);
    else
      styles.Exclude(style);
    font->SetStyle(styles);
    return true;
  }
  if (font && aValue && SameText(aPropName, u"Normal")) {
    // True clears all styles. False names no particular style to switch on, so the present set is
    // assigned again: a bold font stays bold.
    font->SetStyle(TakeBool(aValue) ? TFontStyles() : font->Style());
    return true;
  }
  return inherited::SetPropValue(aObject, aPropName, aValue);
}

// ---------------------------------------------------------------------------------------------
// TvqTPictureRTTI

bool TvqTPictureRTTI::CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                                 bool aGet) const {
  // The constructor comes first because it has no picture to act on; the file methods below need
  // one.
  if (SameText(aMethodName, u"Create")) return CreateInto<TPicture>(aParams);
  auto* picture = SelfAs<TPicture>(aObject);
  if (picture && SameText(aMethodName, u"LoadFromFile")) {
    // The file name is record 0 and there is no Result, so one record is enough.
    if (!HasParams(aParams, 1)) return false;
    picture->LoadFromFile(StrArg(aParams, 0));
    return true;
  }
  if (picture && SameText(aMethodName, u"SaveToFile")) {
    if (!HasParams(aParams, 1)) return false;
    picture->SaveToFile(StrArg(aParams, 0));
    return true;
  }
  return inherited::CallMethod(aObject, aMethodName, aParams, aGet);
}

bool TvqTPictureRTTI::GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const {
  auto* picture = SelfAs<TPicture>(aObject);
  // The object members are handed out as references held by the picture, not as copies, and may be
  // nil. Height and Width are Integers, so the caller's buffer must suit the member asked for.
  if (picture && aValue) {
    // Reading Bitmap or MetaFile of a picture that holds another kind of graphic answers nil and
    // keeps the graphic: a read must not replace the picture with an empty one.
    if (SameText(aPropName, u"Bitmap"))
      Put<TObject*>(aValue, picture->HeldBitmap());
    else if (SameText(aPropName, u"MetaFile"))
      Put<TObject*>(aValue, picture->HeldMetafile());
    else if (SameText(aPropName, u"Graphic"))
      Put<TObject*>(aValue, picture->Graphic());
    else if (SameText(aPropName, u"Height"))
      Put<Integer>(aValue, picture->Height());
    else if (SameText(aPropName, u"Width"))
      Put<Integer>(aValue, picture->Width());
    else
      return inherited::GetPropValue(aObject, aPropName, aValue);
    return true;
  }
  return inherited::GetPropValue(aObject, aPropName, aValue);
}

bool TvqTPictureRTTI::SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const {
  // No member is written at this level. Assignments to Bitmap, Graphic or MetaFile go to the
  // inherited adapter too, although their records are writable.
  return inherited::SetPropValue(aObject, aPropName, aValue);
}

// ---------------------------------------------------------------------------------------------
// TvqTGraphicRTTI

bool TvqTGraphicRTTI::CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                                 bool aGet) const {
  if (SameText(aMethodName, u"Create")) {
    // The class named in the script, so TBitmap.Create makes a bitmap; the abstract graphic
    // class makes nothing.
    if (!HasParams(aParams, 2)) return false;
    // The class record stands directly before Result. With two records that is index 0, and the
    // new object goes to index 1.
    TClass cls = aParams->GetParam(ResultIndex(aParams) - 1)->ParamClassType;
    // The order matters: a missing class is caught before it is asked anything, then the class
    // must descend from TGraphic, and it must be creatable before Create is called. A refusal
    // leaves Result unwritten.
    if (!cls || !cls->InheritsFrom(TGraphic::StaticClass()) || !cls->CanCreate()) return false;
    // The object is made through the class reference, so its type is the one found in the record
    // and not a fixed one as in CreateInto.
    SetObjResult(aParams, ResultIndex(aParams), cls->Create());
    return true;
  }
  // From here on an instance is needed. Any class derived from TGraphic passes, so bitmaps use
  // these two file methods as well.
  auto* graphic = SelfAs<TGraphic>(aObject);
  if (graphic && SameText(aMethodName, u"LoadFromFile")) {
    if (!HasParams(aParams, 1)) return false;
    graphic->LoadFromFile(StrArg(aParams, 0));
    return true;
  }
  if (graphic && SameText(aMethodName, u"SaveToFile")) {
    if (!HasParams(aParams, 1)) return false;
    graphic->SaveToFile(StrArg(aParams, 0));
    return true;
  }
  return inherited::CallMethod(aObject, aMethodName, aParams, aGet);
}

bool TvqTGraphicRTTI::GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const {
  auto* graphic = SelfAs<TGraphic>(aObject);
  // Empty and Transparent take one byte each, and the two dimensions take an Integer. Other names,
  // and a null destination, are left to the inherited adapter.
  if (graphic && aValue) {
    if (SameText(aPropName, u"Empty"))
      PutBool(aValue, graphic->Empty());
    else if (SameText(aPropName, u"Transparent"))
      PutBool(aValue, graphic->Transparent());
    else if (SameText(aPropName, u"Height"))
      Put<Integer>(aValue, graphic->Height());
    else if (SameText(aPropName, u"Width"))
      Put<Integer>(aValue, graphic->Width());
    else
      return inherited::GetPropValue(aObject, aPropName, aValue);
    return true;
  }
  return inherited::GetPropValue(aObject, aPropName, aValue);
}

bool TvqTGraphicRTTI::SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const {
  auto* graphic = SelfAs<TGraphic>(aObject);
  // The only member written here; any non-zero byte switches transparency on.
  if (graphic && aValue && SameText(aPropName, u"Transparent")) {
    graphic->SetTransparent(TakeBool(aValue));
    return true;
  }
  // Height and Width are written only where the graphic publishes them.
  return inherited::SetPropValue(aObject, aPropName, aValue);
}

// ---------------------------------------------------------------------------------------------
// TvqTBitmapRTTI

bool TvqTBitmapRTTI::CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                                bool aGet) const {
  // The bitmap adds two properties and no calls, so Create and the file methods are left to the
  // inherited adapter.
  return inherited::CallMethod(aObject, aMethodName, aParams, aGet);
}

bool TvqTBitmapRTTI::GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const {
  auto* bitmap = SelfAs<TBitmap>(aObject);
  if (bitmap && aValue && SameText(aPropName, u"TransparentColor")) {
    // The colour is stored as a four-byte number, since TColor has no entry in the enumeration
    // registry.
    PutOrd(aValue, u"TColor", bitmap->TransparentColor());
    return true;
  }
  if (bitmap && aValue && SameText(aPropName, u"TransparentMode")) {
    PutOrd(aValue, u"TTransparentMode", bitmap->TransparentMode());
    return true;
  }
  return inherited::GetPropValue(aObject, aPropName, aValue);
}

bool TvqTBitmapRTTI::SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const {
  auto* bitmap = SelfAs<TBitmap>(aObject);
  if (bitmap && aValue && SameText(aPropName, u"TransparentColor")) {
    // A colour has no range test, because TColor is a number for which only some values have
    // names.
    bitmap->SetTransparentColor(static_cast<TColor>(TakeOrd(aValue, u"TColor")));
    return true;
  }
  if (bitmap && aValue && SameText(aPropName, u"TransparentMode")) {
    const Integer ord = TakeOrd(aValue, u"TTransparentMode");
    // Ordinals outside tmAuto to tmFixed are refused before the cast, and the bitmap keeps its
    // mode.
    if (ord < tmAuto || ord > tmFixed) return false;
    bitmap->SetTransparentMode(static_cast<TTransparentMode>(ord));
    return true;
  }
  return inherited::SetPropValue(aObject, aPropName, aValue);
}

// ---------------------------------------------------------------------------------------------
// TvqTBrushRTTI

bool TvqTBrushRTTI::CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                               bool aGet) const {
  // Makes a brush for the result record; aObject plays no part in it.
  if (SameText(aMethodName, u"Create")) return CreateInto<TBrush>(aParams);
  return inherited::CallMethod(aObject, aMethodName, aParams, aGet);
}

bool TvqTBrushRTTI::GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const {
  auto* brush = SelfAs<TBrush>(aObject);
  // Bitmap hands out the brush's own reference, which may be nil. Color and Style differ in width:
  // four bytes for the colour, the registered ordinal size for the style.
  if (brush && aValue) {
    if (SameText(aPropName, u"Bitmap"))
      Put<TObject*>(aValue, brush->Bitmap());
    else if (SameText(aPropName, u"Color"))
      PutOrd(aValue, u"TColor", brush->Color());
    else if (SameText(aPropName, u"Style"))
      PutOrd(aValue, u"TBrushStyle", brush->Style());
    else
      return inherited::GetPropValue(aObject, aPropName, aValue);
    return true;
  }
  return inherited::GetPropValue(aObject, aPropName, aValue);
}

bool TvqTBrushRTTI::SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const {
  auto* brush = SelfAs<TBrush>(aObject);
  if (brush && aValue) {
    if (SameText(aPropName, u"Bitmap")) {
      TObject* object = Take<TObject*>(aValue);
      // Nil is a valid value and reaches SetBitmap as null. Any other reference must be live and a
      // TBitmap, because the static_cast below checks nothing.
      if (object && !(IsLiveObject(object) && Is<TBitmap>(object))) return false;
      brush->SetBitmap(static_cast<TBitmap*>(object));
    } else if (SameText(aPropName, u"Color")) {
      brush->SetColor(static_cast<TColor>(TakeOrd(aValue, u"TColor")));
    } else if (SameText(aPropName, u"Style")) {
      const Integer ord = TakeOrd(aValue, u"TBrushStyle");
      // The upper limit is read from the type information, so the test follows the enumeration
      // when values are added. TakeOrd reads one and two bytes without a sign, so the lower limit
      // matters only for a four-byte ordinal.
      if (ord < 0 || ord > static_cast<Integer>(TypeInfoOf<TBrushStyle>().MaxValue)) return false;
      brush->SetStyle(static_cast<TBrushStyle>(ord));
    } else {
      return inherited::SetPropValue(aObject, aPropName, aValue);
    }
    return true;
  }
  return inherited::SetPropValue(aObject, aPropName, aValue);
}

// ---------------------------------------------------------------------------------------------
// TvqTPenRTTI

bool TvqTPenRTTI::CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                             bool aGet) const {
  // Needs only the class and Result records, not an existing pen.
  if (SameText(aMethodName, u"Create")) return CreateInto<TPen>(aParams);
  return inherited::CallMethod(aObject, aMethodName, aParams, aGet);
}

bool TvqTPenRTTI::GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const {
  auto* pen = SelfAs<TPen>(aObject);
  // Three members are ordinals written through PutOrd, each under its own type name, and Width is
  // a plain Integer. Using the wrong type name could write the wrong number of bytes.
  if (pen && aValue) {
    if (SameText(aPropName, u"Color"))
      PutOrd(aValue, u"TColor", pen->Color());
    else if (SameText(aPropName, u"Mode"))
      PutOrd(aValue, u"TPenMode", pen->Mode());
    else if (SameText(aPropName, u"Style"))
      PutOrd(aValue, u"TPenStyle", pen->Style());
    else if (SameText(aPropName, u"Width"))
      Put<Integer>(aValue, pen->Width());
    else
      return inherited::GetPropValue(aObject, aPropName, aValue);
    return true;
  }
  return inherited::GetPropValue(aObject, aPropName, aValue);
}

bool TvqTPenRTTI::SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const {
  auto* pen = SelfAs<TPen>(aObject);
  if (pen && aValue) {
    if (SameText(aPropName, u"Color")) {
      pen->SetColor(static_cast<TColor>(TakeOrd(aValue, u"TColor")));
    } else if (SameText(aPropName, u"Mode")) {
      const Integer ord = TakeOrd(aValue, u"TPenMode");
      // As for the brush style, the ordinal is checked against the type information before the
      // cast. A value out of range returns False and leaves the pen's mode unchanged.
      if (ord < 0 || ord > static_cast<Integer>(TypeInfoOf<TPenMode>().MaxValue)) return false;
      pen->SetMode(static_cast<TPenMode>(ord));
    } else if (SameText(aPropName, u"Style")) {
      const Integer ord = TakeOrd(aValue, u"TPenStyle");
      if (ord < 0 || ord > static_cast<Integer>(TypeInfoOf<TPenStyle>().MaxValue)) return false;
      pen->SetStyle(static_cast<TPenStyle>(ord));
    } else if (SameText(aPropName, u"Width")) {
      // The width is passed on as read; no range is checked at this level.
      pen->SetWidth(Take<Integer>(aValue));
    } else {
      return inherited::SetPropValue(aObject, aPropName, aValue);
    }
    return true;
  }
  return inherited::SetPropValue(aObject, aPropName, aValue);
}

// ---------------------------------------------------------------------------------------------
// TvqTCustomFormRTTI

bool TvqTCustomFormRTTI::CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                                    bool aGet) const {
  // The form adapter adds no calls, only ModalResult.
  return inherited::CallMethod(aObject, aMethodName, aParams, aGet);
}

bool TvqTCustomFormRTTI::GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const {
  auto* form = SelfAs<TCustomForm>(aObject);
  // Handled as a plain Integer rather than an enumeration, so values beyond any named results can
  // be carried.
  if (form && aValue && SameText(aPropName, u"ModalResult")) {
    Put<Integer>(aValue, form->ModalResult());
    return true;
  }
  return inherited::GetPropValue(aObject, aPropName, aValue);
}

bool TvqTCustomFormRTTI::SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const {
  auto* form = SelfAs<TCustomForm>(aObject);
  if (form && aValue && SameText(aPropName, u"ModalResult")) {
    // The write goes through the form's setter and is not limited to a range here.
    form->SetModalResult(Take<Integer>(aValue));
    return true;
  }
  return inherited::SetPropValue(aObject, aPropName, aValue);
}

// ---------------------------------------------------------------------------------------------
// TvqTkwBorderRTTI

namespace {

// Used by both the getter and the setter, so a side has the same name in each. All and None are
// not found here, and their callers test them afterwards. On False, aSide is left unset.
bool BorderSideOf(const String& aName, TkwBorderPositionType& aSide) {
  static const struct {
    const Char* Name;
    TkwBorderPositionType Side;
  } kSides[] = {{u"Left", bpLeft}, {u"Top", bpTop}, {u"Right", bpRight}, {u"Bottom", bpBottom}};
  for (const auto& s : kSides)
    if (SameText(aName, s.Name)) {
      aSide = s.Side;
      return true;
    }
  return false;
}

// Both the value that All is compared with and the one it assigns, so setting All to True makes it
// read back as True if the border stores the sides as given.
const TkwBorderPositions kAllSides{bpLeft, bpTop, bpRight, bpBottom};

}  // namespace

bool TvqTkwBorderRTTI::CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                                  bool aGet) const {
  if (SameText(aMethodName, u"Create")) {
    // Records: Owner, the class, Result.
    if (!HasParams(aParams, 3)) return false;
    // The owner may be nil. Any other reference must be a live component, and it is checked before
    // the cast; a refusal creates no border.
    TObject* owner = ObjArg(aParams, 0);
    if (owner && !(IsLiveObject(owner) && Is<TComponent>(owner))) return false;
    // The three records have fixed places here: the owner is read from 0, the class record at 1 is
    // not consulted, and the new border goes to 2.
    SetObjResult(aParams, 2, NewObject<TkwBorder>(static_cast<TComponent*>(owner)));
    return true;
  }
  return inherited::CallMethod(aObject, aMethodName, aParams, aGet);
}

// Create is singled out because the table has no row for it. Other names take the usual way, first
// the border table and then the inherited adapter.
TvqParamList* TvqTkwBorderRTTI::GetParams(const String& aMethodName) const {
  if (!SameText(aMethodName, u"Create")) {
    TvqParamList* params = MemberParams(BorderMembers(), aMethodName);
    return params ? params : inherited::GetParams(aMethodName);
  }
  auto* params = NewObject<TvqParamList>();
  // The list holds Owner alone. CallMethod counts on the class and Result records standing behind
  // it when the call arrives.
  params->AddParam(u"Owner", daClass, &TComponent::StaticClass(), String(), false, false);
  return params;
}

bool TvqTkwBorderRTTI::GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const {
  auto* border = SelfAs<TkwBorder>(aObject);
  TkwBorderPositionType side;
  if (border && aValue) {
    // One copy of the set answers the four sides, All and None. With left, top and right set, Left
    // is True while All and None are both False.
    const TkwBorderPositions sides = border->BorderPositions();
    if (BorderSideOf(aPropName, side))
      PutBool(aValue, sides.Contains(side));
    else if (SameText(aPropName, u"All"))
      PutBool(aValue, sides == kAllSides);
    else if (SameText(aPropName, u"None"))
      PutBool(aValue, sides.Empty());
    else if (SameText(aPropName, u"Owner"))
      Put<TObject*>(aValue, border->Owner());
    else
      return inherited::GetPropValue(aObject, aPropName, aValue);
    return true;
  }
  return inherited::GetPropValue(aObject, aPropName, aValue);
}

bool TvqTkwBorderRTTI::SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const {
  auto* border = SelfAs<TkwBorder>(aObject);
  TkwBorderPositionType side;
  if (border && aValue) {
    // A copy is changed and then stored as a whole, so switching one side leaves the other three
    // as they are. With left and top set, Top set to False leaves left alone.
    TkwBorderPositions sides = border->BorderPositions();
    // Read before the name is known. It takes a single byte, and aValue itself still goes
    // unchanged to the inherited adapter for other names.
    const bool on = TakeBool(aValue);
    if (BorderSideOf(aPropName, side)) {
      if (on)
        sides.Include(side);
      else
        sides.Exclude(side);
    } else if (SameText(aPropName, u"All")) {
      // Only True acts. False does not say which sides should go, so the set stays as it is; None
      // below treats False in the same way.
      if (on) sides = kAllSides;
    } else if (SameText(aPropName, u"None")) {
      if (on) sides = TkwBorderPositions();
    } else {
      // Returns ahead of the setter below, so names that are not sides, All or None do not touch
      // the border positions.
      return inherited::SetPropValue(aObject, aPropName, aValue);
    }
    // Always through the setter, even for the same sides: it keeps the border's visibility in step.
    border->SetBorderPositions(sides);
    return true;
  }
  return inherited::SetPropValue(aObject, aPropName, aValue);
}

// ---------------------------------------------------------------------------------------------
// Registration

const TvqRTTIClass kvqObjectAdapters[13] = {
    TvqTBitmapRTTI::Class(),       TvqTFontRTTI::Class(),       TvqTGraphicRTTI::Class(),
    TvqTListRTTI::Class(),         TvqObjectListRTTI::Class(),  TvqTPictureRTTI::Class(),
    TvqTStringsRTTI::Class(),      TvqTStringListRTTI::Class(), TvqTCustomFormRTTI::Class(),
    TvqTkwLookupListRTTI::Class(), TvqTkwBorderRTTI::Class(),   TvqTBrushRTTI::Class(),
    TvqTPenRTTI::Class(),
};

namespace {

// Held for the whole of start-up and shutdown, not just for the counter. A second caller therefore
// returns only after the first has finished registering.
std::mutex gStartUpLock;
// The number of start-up calls not yet matched by a shutdown call. The adapters are registered
// while it is above 0.
Integer gStartUpCount = 0;

}  // namespace

void InitializeVqObjectRTTI() {
  std::lock_guard<std::mutex> guard(gStartUpLock);
  // Only the step from 0 to 1 registers. A second call finds 1, raises it to 2 and returns.
  if (gStartUpCount++ > 0) return;
  // EnumWidth looks these names up in the registry to choose a buffer width, so they are entered
  // before any adapter that refers to them.
  vqRegisterEnum(u"TDuplicates", &TypeInfoOf<TDuplicates>());
  // The enumerated types that adapter records name and the core library does not register.
  vqRegisterEnum(u"TPenMode", &TypeInfoOf<TPenMode>());
  vqRegisterEnum(u"TTransparentMode", &TypeInfoOf<TTransparentMode>());
  for (TvqRTTIClass adapter : kvqObjectAdapters) vqRegisterRTTI(adapter);
}

void FinalizeVqObjectRTTI() {
  std::lock_guard<std::mutex> guard(gStartUpLock);
  // A call without a matching start-up stops at the first test and cannot push the counter below
  // 0. From 2 the counter drops to 1 and nothing else happens; from 1 it drops to 0 and the
  // adapters are removed.
  if (gStartUpCount == 0 || --gStartUpCount > 0) return;
  // Only the adapters are taken out; the enumerations stay registered, and a later start-up
  // registers them again.
  for (TvqRTTIClass adapter : kvqObjectAdapters) vqUnRegisterRTTI(adapter);
}

}  // namespace quillary
