// Language-information lists: name lists whose entries describe elements of the Talvo language for
// the code editor's toolbox, and the reserved-word list that the tokenizer asks whether a word or
// symbol is reserved (and which the compiler asks for the text of a token kind).
#pragma once

#include "platform/base/object.h"
#include "platform/base/sync.h"
#include "platform/base/typeinfo.h"
#include "platform/classes/stringlist.h"
#include "script/tokenizer/vqTypes.h"

namespace quillary {

QUILLARY_ENUM(TvqLangKind, vqlkFunction, vqlkStatement, vqlkDataType, vqlkOperator, vqlkEnumeratedType,
              vqlkReservedWord, vqlkConst);

struct TvqLangInfoRec {
  TvqLangKind LangKind = vqlkFunction;
  String Category;     // the toolbox group
  String Name;         // the key of the list entry
  String Description;  // one line of description or syntax
  String EditorText;   // what the code editor inserts
  TClass ClassType = nullptr;
  Integer TypeData = 0;  // kind-specific; for reserved words the token kind's ordinal
  Integer TypeData2 = 0;
};
using PTvqLangInfoRec = TvqLangInfoRec*;

// The holder of a record in an entry's object slot of a TvqLangInfoList.
class TvqLangInfoObject : public TObject {
  QUILLARY_CLASS(TvqLangInfoObject, TObject)
 public:
  TvqLangInfoRec Info;
};

// A case-insensitive name list of language elements. In this class every entry added with
// AddLangInfo owns a record in its object slot; descendants may keep other things in the slots (and
// must then empty the list before this class's destruction) and build the record in GetLangInfo.
class TvqLangInfoList : public TStringList {
  QUILLARY_CLASS(TvqLangInfoList, TStringList)
 public:
  TvqLangInfoList() = default;
  // Frees the record of every entry that has one.
  ~TvqLangInfoList() override;

  // Appends an entry named aName with a new record; the other fields are zero or nil.
  void AddLangInfo(TvqLangKind aLangKind, const String& aCategory, const String& aName,
                   const String& aDescription, const String& aEditorText);
  // A copy of the record of entry aIndex (an empty record when the entry has none); an index out of
  // range raises the list error.
  virtual TvqLangInfoRec GetLangInfo(Integer aIndex) const;
  // Removes the first entry of that name (case ignored) and frees its record; nothing when absent.
  void RemoveLangInfo(const String& aName);
  // Fills aLangInfoRec from the first entry of that name (case ignored); False, and aLangInfoRec
  // untouched, when there is none.
  bool GetLangInfoForName(const String& aName, TvqLangInfoRec& aLangInfoRec) const;

  // Entries that own a record free it when they go; copying from another list copies records, so
  // two lists never own one record.
  void Delete(Integer aIndex) override;
  void Clear() override;
  void AddStrings(const TStrings& aStrings) override;

 protected:
  Integer FirstIndexOfName(const String& aName) const;
  // Whether the object slots hold records this list owns (descendants that keep other things there
  // answer False).
  virtual bool OwnsRecords() const { return true; }
};

// The 48 reserved words and symbols, sorted, each with its token kind in the entry's object slot.
// The class operations work on the process-wide list that scriptlib builds at start-up; other
// instances (copies for the code editor) belong to whoever makes them.
class TvqReservedWordInfoList : public TvqLangInfoList {
  QUILLARY_CLASS(TvqReservedWordInfoList, TvqLangInfoList)
 public:
  TvqReservedWordInfoList();
  ~TvqReservedWordInfoList() override;

  TvqLangInfoRec GetLangInfo(Integer aIndex) const override;

  static void Lock();
  static void UnLock();
  // The kind of a reserved word or symbol (case ignored); ttUnknown and False when it is none.
  static bool IsReservedWord(const String& aWord, TvqTokenType& aTokenType);
  // The text of a token kind; empty and False when the kind has no reserved text.
  static bool IsReservedWordTokenType(TvqTokenType aTokenType, String& aWord);

 protected:
  // Only ASCII letters fold: a word that differs from a reserved word by anything else (an accent,
  // a full-width form) is not that word.
  int CompareStrings(const String& S1, const String& S2) const override;
  bool OwnsRecords() const override { return false; }

 private:
  static TvqTokenType KindOf(const TObject* aSlot);
};

// The operators, 22 rows by category (a symbol such as "+" may appear under several).
class TvqOperatorInfoList : public TvqLangInfoList {
  QUILLARY_CLASS(TvqOperatorInfoList, TvqLangInfoList)
 public:
  TvqOperatorInfoList();
};

// The data types, 14 rows by category.
class TvqDataTypeInfoList : public TvqLangInfoList {
  QUILLARY_CLASS(TvqDataTypeInfoList, TvqLangInfoList)
 public:
  TvqDataTypeInfoList();
};

// The statement templates: names only; each record (with the statement's node class) is built
// when asked for.
class TvqStatementInfoList : public TvqLangInfoList {
  QUILLARY_CLASS(TvqStatementInfoList, TvqLangInfoList)
 public:
  TvqStatementInfoList();
  ~TvqStatementInfoList() override;
  TvqLangInfoRec GetLangInfo(Integer aIndex) const override;

 protected:
  bool OwnsRecords() const override { return false; }
};

// The built-in functions registered when the list is made, in registry order; each slot holds
// the built-in's class reference, from which the record is built.
class TvqFunctionInfoList : public TvqLangInfoList {
  QUILLARY_CLASS(TvqFunctionInfoList, TvqLangInfoList)
 public:
  TvqFunctionInfoList();
  ~TvqFunctionInfoList() override;
  TvqLangInfoRec GetLangInfo(Integer aIndex) const override;

 protected:
  bool OwnsRecords() const override { return false; }
};

// Every value of every registered enumerated type, by type in registry order and by ordinal
// within a type; the category is the type's name.
class TvqEnumTypeInfoList : public TvqLangInfoList {
  QUILLARY_CLASS(TvqEnumTypeInfoList, TvqLangInfoList)
 public:
  TvqEnumTypeInfoList();
};

// The code editor's entry points. Lists are built fresh on every call and reflect the registries
// at that moment.
String vqGetLangKindAsString(TvqLangKind aLangKind);
// A new list of the kind, filled; the caller frees it.
void vqGetLangInfoList(TvqLangKind aLangKind, TvqLangInfoList*& aLangInfoList);
// The first entry of aName (case ignored) in the kind's list; False, and aLangInfoRec untouched,
// when there is none.
bool vqGetLangInfo(TvqLangKind aLangKind, const String& aName, TvqLangInfoRec& aLangInfoRec);
// The help keyword of a record; empty for reserved words and constants.
String vqGetLangInfoHelpContext(const TvqLangInfoRec& aLangInfoRec);

// Unit start-up and shut-down: the shared lock and reserved-word list.
void InitializeVqLngInf();
void FinalizeVqLngInf();

}  // namespace quillary
