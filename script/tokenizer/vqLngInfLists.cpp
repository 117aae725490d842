// The code editor's language lists: operators, data types, statement templates, built-in
// functions and enumerated values, and the entry points that make them by kind.
#include "core/kwEnum.h"
#include "core/kwUtilsLanguage.h"
#include "script/library/vqFunction.h"
#include "script/statements/vqStatem.h"
#include "script/tokenizer/vqLngInf.h"
#include "script/values/vqConsts.h"

namespace quillary {

namespace {

// A text that is either a language string (Id > 0) or fixed.
struct TText {
  Integer Id = 0;
  const Char* Fixed = u"";
  // The string is looked up on each call, so the table itself holds only ids and pointers and
  // needs no language strings until a list is built.
  String Get() const { return Id > 0 ? kwLoadStr(Id) : String(Fixed); }
};

struct TOperatorRow {
  // Holds a language string id, not text; the list constructor passes it to kwLoadStr.
  Integer Category;
  const Char* Name;
  TText Description;
  const Char* EditorText;
};

// These numbers are language string ids as well as group tags, so changing one changes the
// category text shown. kBoolean also supplies the name of the Boolean data type.
constexpr Integer kAssignment = 911, kBoolean = 912, kCharacter = 914, kClass = 915, kDateTime = 928,
                  kMath = 950, kNumeric = 959, kOther = 961, kRelational = 966, kString = 975, kUnary = 980;

// A single number in the description braces sets Id and leaves Fixed empty; the "*" row has Id 0
// and so uses its fixed text. Names repeat across categories: "+" stands under math, string and
// unary, so a name alone does not identify a row.
const TOperatorRow kOperators[] = {
    {kAssignment, u":=", {983}, u":="},
    {kBoolean, u"not", {954}, u"not"},
    {kBoolean, u"and", {947}, u"and"},
    {kBoolean, u"or", {948}, u"or"},
    {kBoolean, u"xor", {949}, u"xor"},
    {kClass, u"as", {979}, u"Object as ClassRef"},
    {kClass, u"is", {977}, u"Object is ClassRef"},
    {kMath, u"+", {910}, u"+"},
    {kMath, u"-", {976}, u"-"},
    {kMath, u"*", {0, u"multiplication"}, u"*"},
    {kMath, u"/", {931}, u"/"},
    {kMath, u"div", {943}, u"div"},
    {kMath, u"mod", {967}, u"mod"},
    {kRelational, u"=", {932}, u"="},
    {kRelational, u"<>", {958}, u"<>"},
    {kRelational, u"<", {946}, u"<"},
    {kRelational, u">", {942}, u">"},
    {kRelational, u"<=", {945}, u"<="},
    {kRelational, u">=", {941}, u">="},
    {kString, u"+", {922}, u"+"},
    {kUnary, u"+", {973}, u"+"},
    {kUnary, u"-", {974}, u"-"},
};

struct TDataTypeRow {
  Integer Category;
  const Char* Name;
};

// The Boolean row comes first and is made apart: its name is a language string.
const TDataTypeRow kDataTypes[] = {
    {kNumeric, u"Integer"},   {kNumeric, u"Int64"},    {kNumeric, u"Single"},   {kNumeric, u"Double"},
    {kNumeric, u"Extended"},  {kNumeric, u"Currency"}, {kCharacter, u"String"}, {kCharacter, u"Char"},
    {kDateTime, u"DateTime"}, {kDateTime, u"Date"},    {kDateTime, u"Time"},    {kOther, u"Variant"},
    {kOther, u"Color"},
};

struct TStatementRow {
  const Char* Name;
  const Char* Description;
  const Char* EditorText;
  // A function instead of a class reference, so the class is asked for only when a record is
  // built. It is null for a statement that has no class to report.
  TClass (*ClassType)();
};

template <class T>
TClass ClassOf() {
  return &T::StaticClass();
}

// The name is the key by which GetLangInfo finds a row again, so names must stay distinct: with a
// duplicate, the first row would answer for both. Two rows may share a class, as both forms of
// "if" do.
const TStatementRow kStatements[] = {
    {u"if..then", u"if <expression> then <statement>;", u"if expression then\r\n  statement;",
     ClassOf<TvqIfStatement>},
    {u"if..then..else", u"if <expression> then <statement> else <statement>;",
     u"if expression then\r\n  statement\r\nelse\r\n  statement;", ClassOf<TvqIfStatement>},
    {u"case..end", u"case <expression> of <const>: <statement> end;",
     u"case expression of\r\n  const: statement \r\n  const: statement \r\nend;", ClassOf<TvqCaseStatement>},
    {u"for loop", u"for <variable> := <value> to <value> do <statement> ;",
     u"for variable := minvalue to maxvalue do\r\n  begin\r\n    statement;\r\n    statement;\r\n  end;",
     ClassOf<TvqForLoop>},
    {u"while loop", u"while <expression> do <statement> ;",
     u"while expression do\r\n  begin\r\n    statement;\r\n    statement;\r\n  end;", ClassOf<TvqWhileLoop>},
    {u"repeat loop", u"repeat <statement> until <expression> ;",
     u"repeat\r\n  statement;\r\n  statement;\r\nuntil expression;", ClassOf<TvqRepeatLoop>},
    {u"begin..end", u"begin <statement list> end;", u"begin\r\n  statement;\r\n  statement;\r\nend;",
     nullptr},
};

}  // namespace

// ---- TvqOperatorInfoList

TvqOperatorInfoList::TvqOperatorInfoList() {
  for (const TOperatorRow& row : kOperators)
    AddLangInfo(vqlkOperator, kwLoadStr(row.Category), row.Name, row.Description.Get(), row.EditorText);
}

// ---- TvqDataTypeInfoList

TvqDataTypeInfoList::TvqDataTypeInfoList() {
  // The same string serves as category and name, while the editor text stays the fixed word
  // Boolean, so what is inserted does not vary with the loaded language strings.
  AddLangInfo(vqlkDataType, kwLoadStr(kBoolean), kwLoadStr(kBoolean), u"True, False", u"Boolean");
  for (const TDataTypeRow& row : kDataTypes)
    AddLangInfo(vqlkDataType, kwLoadStr(row.Category), row.Name, String(), row.Name);
}

// ---- TvqStatementInfoList

TvqStatementInfoList::TvqStatementInfoList() {
  // Only the names go into the list; GetLangInfo finds the other fields in kStatements on request.
  for (const TStatementRow& row : kStatements) Add(row.Name);
}

TvqStatementInfoList::~TvqStatementInfoList() {
  Clear();
}

TvqLangInfoRec TvqStatementInfoList::GetLangInfo(Integer aIndex) const {
  const String name = Strings(aIndex);  // raises the list error out of range
  TvqLangInfoRec info;
  info.LangKind = vqlkStatement;
  info.Name = name;
  for (const TStatementRow& row : kStatements) {
    // The comparison is exact, including case and dots, which holds because the constructor took
    // the names from this same table.
    if (name != row.Name) continue;
    info.Description = row.Description;
    info.EditorText = row.EditorText;
    // begin..end has no class function, so its ClassType stays null; vqGetLangInfoHelpContext
    // relies on that to choose the block's own context.
    info.ClassType = row.ClassType ? row.ClassType() : nullptr;
    break;
  }
  return info;
}

// ---- TvqFunctionInfoList

TvqFunctionInfoList::TvqFunctionInfoList() {
  // The registry fills this list; GetLangInfo later gets the function class back from the object
  // stored beside each name.
  TvqFunctionRegistry::GetFunctionList(this);
}

TvqFunctionInfoList::~TvqFunctionInfoList() {
  Clear();
}

TvqLangInfoRec TvqFunctionInfoList::GetLangInfo(Integer aIndex) const {
  TvqLangInfoRec info;
  info.LangKind = vqlkFunction;
  info.Name = Strings(aIndex);
  // When no class comes back for the entry, the record carries just its kind and name.
  if (TvqSystemFunctionClass function = vqFunctionClassOf(Objects(aIndex))) {
    info.Category = function->Category();
    info.Description = function->GetSignature();
    info.EditorText = function->GetEditorText();
    info.ClassType = &function->FunctionClassType();
  }
  return info;
}

// ---- TvqEnumTypeInfoList

TvqEnumTypeInfoList::TvqEnumTypeInfoList() {
  TStringList* types = vqEnumTypes();
  TStringList names;
  BeginUpdate();
  for (Integer i = 0; i < types->Count(); ++i) {
    const auto* entry = static_cast<const TkwEnumTypeEntry*>(types->Objects(i));
    // Entries without type information are passed over, since their value names could not be
    // obtained.
    if (!entry || !entry->TypeInfo()) continue;
    kwGetEnumNames(entry->TypeInfo(), names);
    // Each value becomes an entry of its own with the type name as category, so a type with three
    // values adds three entries.
    for (Integer j = 0; j < names.Count(); ++j)
      AddLangInfo(vqlkEnumeratedType, types->Strings(i), names.Strings(j), String(), names.Strings(j));
  }
  EndUpdate();
}

// ---- Entry points

String vqGetLangKindAsString(TvqLangKind aLangKind) {
  switch (aLangKind) {
    case vqlkFunction:
      return kwLoadStr(986);
    case vqlkStatement:
      return kwLoadStr(987);
    case vqlkDataType:
      return kwLoadStr(988);
    case vqlkOperator:
      return kwLoadStr(989);
    case vqlkEnumeratedType:
      return kwLoadStr(990);
    case vqlkReservedWord:
      return kwLoadStr(936);
    case vqlkConst:
      return u"Constant";
  }
  // Reached only for a value outside the listed kinds.
  return String();
}

// The caller owns the new list and must free it. The pointer passed in is overwritten without
// being freed, so it must not hold the only reference to an earlier list.
void vqGetLangInfoList(TvqLangKind aLangKind, TvqLangInfoList*& aLangInfoList) {
  switch (aLangKind) {
    case vqlkFunction:
      aLangInfoList = NewObject<TvqFunctionInfoList>();
      return;
    case vqlkStatement:
      aLangInfoList = NewObject<TvqStatementInfoList>();
      return;
    case vqlkDataType:
      aLangInfoList = NewObject<TvqDataTypeInfoList>();
      return;
    case vqlkOperator:
      aLangInfoList = NewObject<TvqOperatorInfoList>();
      return;
    case vqlkEnumeratedType:
      aLangInfoList = NewObject<TvqEnumTypeInfoList>();
      return;
    case vqlkReservedWord:
      aLangInfoList = NewObject<TvqReservedWordInfoList>();
      return;
    case vqlkConst:
      aLangInfoList = NewObject<TvqConstantInfoList>();
      return;
  }
  // An unlisted kind gives null, which callers have to test for, as vqGetLangInfo does.
  aLangInfoList = nullptr;
}

// Builds the complete list for a single lookup and releases it on return, so repeated lookups are
// cheaper on a list kept by the caller. For an unlisted kind it returns false and leaves
// aLangInfoRec untouched.
bool vqGetLangInfo(TvqLangKind aLangKind, const String& aName, TvqLangInfoRec& aLangInfoRec) {
  TvqLangInfoList* list = nullptr;
  vqGetLangInfoList(aLangKind, list);
  if (!list) return false;
  TOwned<TvqLangInfoList> owned(list);
  return list->GetLangInfoForName(aName, aLangInfoRec);
}

// Builds the help key from the class name for functions and statements, and from the category for
// data types, operators and enumerated types. Both forms of "if" therefore share one key.
String vqGetLangInfoHelpContext(const TvqLangInfoRec& aLangInfoRec) {
  switch (aLangInfoRec.LangKind) {
    case vqlkFunction:
      return aLangInfoRec.ClassType ? aLangInfoRec.ClassType->ClassName() + u"_Talvo_Function" : String();
    case vqlkStatement:
      // A null class is taken to mean begin..end, the one row in kStatements without a class.
      return aLangInfoRec.ClassType ? aLangInfoRec.ClassType->ClassName() + u"_Talvo_Statement"
                                    : String(u"TvqBeginEndBlock_Talvo_Statement");
    case vqlkDataType:
      // Category was loaded through kwLoadStr, so this key and the operator key follow the
      // language strings, whereas an enumerated type's key uses its type name.
      return aLangInfoRec.Category + u"_Talvo_DataType";
    case vqlkOperator:
      return aLangInfoRec.Category + u"_Talvo_Operator";
    case vqlkEnumeratedType:
      return aLangInfoRec.Category + u"_Talvo_Type";
    case vqlkReservedWord:
    case vqlkConst:
      return String();
  }
  return String();
}

}  // namespace quillary
