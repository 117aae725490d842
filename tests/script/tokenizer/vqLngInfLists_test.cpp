/*
 * Checks the lists that describe the script language to an editor: operators, data types,
 * statements, functions, enumerated values, reserved words and constants. vqGetLangInfoList makes
 * a list for one kind, GetLangInfo yields a record by index, vqGetLangInfo looks one up by name,
 * and the help context is worked out from the record. Fixed kinds are compared row by row, while
 * functions and enumerated values are compared with the registries they come from. Two tests
 * change shared state, the function registry and the active language, and put it back before their
 * final checks, because other tests read the same state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/kwEnum.h"
#include "core/kwUtilsLanguage.h"
#include "platform/base/strings.h"
#include "platform/os/resource_strings.h"
#include "script/library/vqFunction.h"
#include "script/tokenizer/vqLngInf.h"
#include "script/values/vqConsts.h"

using namespace quillary;

namespace {

// The list comes back through an out parameter and the caller has to free it, so it is wrapped at
// once. A kind that yields no list gives an empty owner, which the test of the kind names checks
// for.
TOwned<TvqLangInfoList> ListOf(TvqLangKind aKind) {
  TvqLangInfoList* list = nullptr;
  vqGetLangInfoList(aKind, list);
  return TOwned<TvqLangInfoList>(list);
}

// "Category|Name|Description|EditorText" of every record, in list order.
std::vector<std::string> Rows(TvqLangKind aKind) {
  // Going through GetLangInfo also covers lists that make their records on demand. The kind is
  // checked here because the joined text does not show it.
  TOwned<TvqLangInfoList> list = ListOf(aKind);
  std::vector<std::string> rows;
  for (Integer i = 0; i < list->Count(); ++i) {
    const TvqLangInfoRec r = list->GetLangInfo(i);
    EXPECT_EQ(r.LangKind, aKind);
    rows.push_back(UTF8Encode(r.Category + u"|" + r.Name + u"|" + r.Description + u"|" + r.EditorText));
  }
  return rows;
}

// A missing name is reported but does not stop the test; the caller then gets a default record,
// and its own comparisons fail as well.
TvqLangInfoRec Find(TvqLangKind aKind, const String& aName) {
  TvqLangInfoRec rec;
  EXPECT_TRUE(vqGetLangInfo(aKind, aName, rec)) << UTF8Encode(aName);
  return rec;
}

}  // namespace

TEST(VqLangLists, OperatorsInOrder) {
  // Order is part of the contract. "+" stands under Math, String and Unary, and a lookup by name
  // returns the first of these, so moving a group would change what a lookup finds.
  EXPECT_EQ(Rows(vqlkOperator), (std::vector<std::string>{
                                    "Assignment|:=|variable | object.property := expression;|:=",
                                    "Boolean|not|negation|not",
                                    "Boolean|and|logical and|and",
                                    "Boolean|or|logical or|or",
                                    "Boolean|xor|logical xor|xor",
                                    "Class|as|typecast: ObjectRef as ClassRef|Object as ClassRef",
                                    "Class|is|type check: ObjectRef is ClassRef|Object is ClassRef",
                                    "Math|+|addition|+",
                                    "Math|-|subtraction|-",
                                    "Math|*|multiplication|*",
                                    "Math|/|division|/",
                                    "Math|div|integer division|div",
                                    "Math|mod|remainder|mod",
                                    "Relational|=|equal|=",
                                    "Relational|<>|not equal|<>",
                                    "Relational|<|less than|<",
                                    "Relational|>|greater than|>",
                                    "Relational|<=|less than or equal|<=",
                                    "Relational|>=|greater than or equal|>=",
                                    "String|+|concatenation|+",
                                    "Unary|+|sign identity|+",
                                    "Unary|-|sign negation|-",
                                }));
}

TEST(VqLangLists, DataTypesInOrder) {
  // Boolean is the one type with a description, its two values; the other rows have an empty third
  // field, seen as "||".
  EXPECT_EQ(Rows(vqlkDataType), (std::vector<std::string>{
                                    "Boolean|Boolean|True, False|Boolean",
                                    "Numeric|Integer||Integer",
                                    "Numeric|Int64||Int64",
                                    "Numeric|Single||Single",
                                    "Numeric|Double||Double",
                                    "Numeric|Extended||Extended",
                                    "Numeric|Currency||Currency",
                                    "Character|String||String",
                                    "Character|Char||Char",
                                    "DateTime|DateTime||DateTime",
                                    "DateTime|Date||Date",
                                    "DateTime|Time||Time",
                                    "Other|Variant||Variant",
                                    "Other|Color||Color",
                                }));
}

TEST(VqLangLists, StatementRecordsAreBuiltOnRequest) {
  TOwned<TvqLangInfoList> list = ListOf(vqlkStatement);
  ASSERT_EQ(list->Count(), 7);
  // This has to run before GetLangInfo is called on this list: it shows that a new statement list
  // holds names only, with no record attached to any row.
  for (Integer i = 0; i < list->Count(); ++i) EXPECT_EQ(list->Objects(i), nullptr);
  EXPECT_EQ(
      Rows(vqlkStatement),
      (std::vector<std::string>{
          "|if..then|if <expression> then <statement>;|if expression then\r\n  statement;",
          "|if..then..else|if <expression> then <statement> else <statement>;|"
          "if expression then\r\n  statement\r\nelse\r\n  statement;",
          "|case..end|case <expression> of <const>: <statement> end;|"
          "case expression of\r\n  const: statement \r\n  const: statement \r\nend;",
          "|for loop|for <variable> := <value> to <value> do <statement> ;|"
          "for variable := minvalue to maxvalue do\r\n  begin\r\n    statement;\r\n    statement;\r\n  end;",
          "|while loop|while <expression> do <statement> ;|"
          "while expression do\r\n  begin\r\n    statement;\r\n    statement;\r\n  end;",
          "|repeat loop|repeat <statement> until <expression> ;|"
          "repeat\r\n  statement;\r\n  statement;\r\nuntil expression;",
          "|begin..end|begin <statement list> end;|begin\r\n  statement;\r\n  statement;\r\nend;",
      }));
  // The seven rows have indexes 0 to 6, so 7 is the first index past the end.
  EXPECT_THROW(list->GetLangInfo(7), EStringListError);
}

TEST(VqLangLists, FunctionsFollowTheRegistry) {
  TStringList registered;
  TvqFunctionRegistry::GetFunctionList(&registered);
  // Guards the loop below, which reads index Count() - 1 and would ask for -1 in an empty
  // registry.
  ASSERT_GT(registered.Count(), 0);
  TOwned<TvqLangInfoList> list = ListOf(vqlkFunction);
  ASSERT_EQ(list->Count(), registered.Count());
  // The first and last entries stand for the rest; together with the equal counts they would
  // reveal a list that is shifted or cut short.
  for (Integer i : {Integer{0}, registered.Count() - 1}) {
    const TvqSystemFunctionClass cls = vqFunctionClassOf(registered.Objects(i));
    const TvqLangInfoRec r = list->GetLangInfo(i);
    EXPECT_EQ(r.Name, registered.Strings(i));
    EXPECT_EQ(r.Category, cls->Category());
    EXPECT_EQ(r.Description, cls->GetSignature());
    EXPECT_EQ(r.EditorText, cls->GetEditorText());
    // Compares addresses: the record has to point at the registered class's own type object. The
    // help context is then built from the class name, where operators use their category.
    ASSERT_EQ(r.ClassType, &cls->FunctionClassType());
    EXPECT_EQ(vqGetLangInfoHelpContext(r), cls->FunctionClassName() + u"_Talvo_Function");
  }

  // A built-in removed after the list was made leaves that list as it was; the next list lacks it.
  const String first = registered.Strings(0);
  // The class is saved before the name is removed, since it is needed to register the function
  // again.
  const TvqSystemFunctionClass firstClass = vqFunctionClassOf(registered.Objects(0));
  vqUnRegisterFunction(first);
  TOwned<TvqLangInfoList> after = ListOf(vqlkFunction);
  // Registered again as soon as the second list exists, ahead of the checks, so the built-in is
  // missing only while that list is made.
  vqRegisterFunction(first, firstClass);
  EXPECT_EQ(after->Count(), registered.Count() - 1);
  EXPECT_EQ(after->IndexOf(first), -1);
  EXPECT_EQ(list->GetLangInfo(0).Name, first);
}

TEST(VqLangLists, EnumeratedValuesByTypeThenOrdinal) {
  TStringList* types = vqEnumTypes();
  Integer expected = 0;
  TStringList names;
  for (Integer i = 0; i < types->Count(); ++i) {
    kwGetEnumNames(static_cast<TkwEnumTypeEntry*>(types->Objects(i))->TypeInfo(), names);
    // names is reused from type to type, so the sum relies on kwGetEnumNames replacing the earlier
    // contents rather than adding to them.
    expected += names.Count();
  }
  TOwned<TvqLangInfoList> list = ListOf(vqlkEnumeratedType);
  ASSERT_EQ(list->Count(), expected);

  // For an enumerated value the category is the name of its type, and the help context is built
  // from that and not from the value. There is no description.
  TvqLangInfoRec duplex = Find(vqlkEnumeratedType, u"dpDefault");
  EXPECT_EQ(duplex.Category, u"TkwDuplexType");
  EXPECT_EQ(duplex.EditorText, u"dpDefault");
  EXPECT_EQ(duplex.Description, u"");
  EXPECT_EQ(vqGetLangInfoHelpContext(duplex), u"TkwDuplexType_Talvo_Type");
  // Values of one type stand together, in ordinal order.
  kwGetEnumNames(vqEnumTypeInfo(u"TkwDuplexType"), names);
  // The first value's index marks the start of the type's block; the value with ordinal position j
  // has to be at + j, so the third one stands two rows further on.
  const Integer at = list->IndexOf(names.Strings(0));
  for (Integer j = 0; j < names.Count(); ++j) EXPECT_EQ(list->Strings(at + j), names.Strings(j));
}

TEST(VqLangLists, LookupFindsTheFirstRowOfAName) {
  const TvqLangInfoRec plus = Find(vqlkOperator, u"+");
  EXPECT_EQ(plus.Category, u"Math");
  EXPECT_EQ(plus.Description, u"addition");
  // The lookup ignores case but returns the name as the list spells it.
  EXPECT_EQ(Find(vqlkOperator, u"DIV").Name, u"div");
  EXPECT_EQ(Find(vqlkReservedWord, u"begin").LangKind, vqlkReservedWord);

  // A failed lookup has to leave the caller's record alone. The name set beforehand would be lost
  // if the record were cleared first. Both an operator and a statement list are tried, as the
  // latter makes its records on request.
  TvqLangInfoRec kept;
  kept.Name = u"kept";
  EXPECT_FALSE(vqGetLangInfo(vqlkOperator, u"**", kept));
  EXPECT_FALSE(vqGetLangInfo(vqlkStatement, u"goto", kept));
  EXPECT_EQ(kept.Name, u"kept");
}

TEST(VqLangLists, HelpContextsAndKindNames) {
  struct {
    TvqLangKind Kind;
    const Char* Name;
    const Char* Help;
  } const cases[] = {
      {vqlkOperator, u"div", u"Math_Talvo_Operator"},
      {vqlkOperator, u":=", u"Assignment_Talvo_Operator"},
      {vqlkDataType, u"Integer", u"Numeric_Talvo_DataType"},
      {vqlkStatement, u"if..then..else", u"TvqIfStatement_Talvo_Statement"},
      {vqlkStatement, u"repeat loop", u"TvqRepeatLoop_Talvo_Statement"},
      {vqlkStatement, u"begin..end", u"TvqBeginEndBlock_Talvo_Statement"},
      {vqlkReservedWord, u"while", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vqGetLangInfoHelpContext(Find(c.Kind, c.Name)), c.Help) << UTF8Encode(c.Name);
  // Built by hand so that it does not depend on which constants are registered. Even with a
  // category set, a constant gets an empty help context.
  TvqLangInfoRec constant;
  constant.LangKind = vqlkConst;
  constant.Category = u"Colors";
  EXPECT_EQ(vqGetLangInfoHelpContext(constant), u"");

  const std::vector<std::pair<TvqLangKind, const Char*>> kinds = {
      {vqlkFunction, u"Function"},
      {vqlkStatement, u"Statement"},
      {vqlkDataType, u"Data Type"},
      {vqlkOperator, u"Operator"},
      {vqlkEnumeratedType, u"Enumerated Type"},
      {vqlkReservedWord, u"Reserved Word"},
      {vqlkConst, u"Constant"},
  };
  for (const auto& [kind, text] : kinds) {
    EXPECT_EQ(vqGetLangKindAsString(kind), text);
    EXPECT_NE(ListOf(kind), nullptr);
  }
  // Constants come in a list class of their own, so the type is checked as well as the presence of
  // a list.
  EXPECT_TRUE(Is<TvqConstantInfoList>(ListOf(vqlkConst).get()));
}

TEST(VqLangLists, TextsFollowTheLanguage) {
  // Has to be a writable array: mkdtemp overwrites the X characters in place with the name it
  // made.
  char pattern[] = "/tmp/quillary-langlists-XXXXXX";
  const std::filesystem::path dir = mkdtemp(pattern);
  // The module's file name is the registered name plus the language's extension, "talvo" and
  // "deu". It holds just four texts, so the test can also see what happens to entries it does not
  // cover.
  SaveResourceModule(
      UTF8ToString((dir / "talvo.deu").string()),
      {{43950, u"Mathematik"}, {43910, u"Addition"}, {43912, u"Wahrheitswert"}, {43989, u"Operator (de)"}});
  TkwResourceManager::SetModulePath(UTF8ToString(dir.string()) + u"/");
  TkwResourceManager::RegisterFileName(u"talvo");
  ASSERT_TRUE(kwResourceManager()->SetLanguage(u"German (Germany)", u"deu"));

  // Everything that depends on the language is fetched into locals while German is active. The
  // checks come after the switch back, so they also show that a record keeps its texts when the
  // language changes.
  const TvqLangInfoRec plus = Find(vqlkOperator, u"+");
  const TvqLangInfoRec times = Find(vqlkOperator, u"*");
  TOwned<TvqLangInfoList> types = ListOf(vqlkDataType);
  const TvqLangInfoRec boolean = types->GetLangInfo(0);
  const String kind = vqGetLangKindAsString(vqlkOperator);

  // Undoes the setup before the checks: first the language, then the registered file name and
  // path, and last the directory. Other tests compare the English texts and would fail if German
  // stayed active.
  kwResourceManager()->SetLanguage(u"Default", u"dft");
  TkwResourceManager::UnregisterFileName(u"talvo");
  TkwResourceManager::SetModulePath(u"");
  std::filesystem::remove_all(dir);

  EXPECT_EQ(plus.Category, u"Mathematik");
  EXPECT_EQ(plus.Description, u"Addition");
  EXPECT_EQ(plus.Name, u"+");
  // The help context is joined from the record's category, so it carries the translated word
  // although the language is already back to the default.
  EXPECT_EQ(vqGetLangInfoHelpContext(plus), u"Mathematik_Talvo_Operator");
  EXPECT_EQ(times.Category, u"Mathematik");
  EXPECT_EQ(times.Description, u"multiplication");  // a fixed text
  // The Boolean type's name is itself a language text; what the editor inserts is not.
  EXPECT_EQ(boolean.Name, u"Wahrheitswert");
  // The editor text has to stay "Boolean" in each language, since it is inserted into script
  // source.
  EXPECT_EQ(boolean.EditorText, u"Boolean");
  EXPECT_EQ(kind, u"Operator (de)");
  // A fresh lookup is English again, so the German texts were not kept for later lookups.
  EXPECT_EQ(Find(vqlkOperator, u"+").Category, u"Math");
}
