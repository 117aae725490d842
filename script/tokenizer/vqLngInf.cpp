/*
 * Implements string lists whose object slots describe language elements, and the shared table that
 * turns a word or symbol into its token kind and back. In the base list a slot points to a heap
 * record owned by the entry, so adding, copying, deleting and clearing all manage that record with
 * the entry. The reserved-word list stores a plain number in the slot instead and answers False
 * from OwnsRecords, which keeps the inherited methods from freeing it. Its static lookups read one
 * shared instance under a lock, and answer False while no lock or list exists.
 */
#include "script/tokenizer/vqLngInf.h"

#include <vector>

#include "platform/base/strings.h"

namespace quillary {

// ---- TvqLangInfoList

TvqLangInfoList::~TvqLangInfoList() {
  // Inside a destructor a virtual call no longer reaches a descendant, so OwnsRecords could not
  // protect other slot contents here. Whatever is still in the list is treated as an owned record.
  for (Integer i = 0; i < Count(); ++i) quillary::Free(Objects(i));
}

void TvqLangInfoList::AddLangInfo(TvqLangKind aLangKind, const String& aCategory, const String& aName,
                                  const String& aDescription, const String& aEditorText) {
  TOwned<TvqLangInfoObject> holder = MakeOwned<TvqLangInfoObject>();
  TvqLangInfoRec& info = holder->Info;
  info.LangKind = aLangKind;
  info.Category = aCategory;
  info.Name = aName;
  info.Description = aDescription;
  info.EditorText = aEditorText;
  // The holder keeps ownership until the entry is in the list, so the record is freed if AddObject
  // throws.
  AddObject(aName, holder.get());
  holder.release();
}

void TvqLangInfoList::Delete(Integer aIndex) {
  // The record must be fetched before the entry goes. The range test only guards this fetch; a bad
  // index still reaches the inherited Delete.
  TObject* record = OwnsRecords() && aIndex >= 0 && aIndex < Count() ? Objects(aIndex) : nullptr;
  TStringList::Delete(aIndex);
  quillary::Free(record);
}

void TvqLangInfoList::Clear() {
  // The pointers are set aside so that the entries are gone before their records are freed, and
  // the list never shows a dangling slot.
  std::vector<TObject*> records;
  if (OwnsRecords())
    for (Integer i = 0; i < Count(); ++i) records.push_back(Objects(i));
  TStringList::Clear();
  for (TObject* record : records) quillary::Free(record);
}

void TvqLangInfoList::AddStrings(const TStrings& aStrings) {
  const auto* source = Is<TvqLangInfoList>(&aStrings) ? static_cast<const TvqLangInfoList*>(&aStrings) : nullptr;
  if (!OwnsRecords() && source && !source->OwnsRecords()) {
    TStringList::AddStrings(aStrings);  // slots that hold kinds copy as they are
    return;
  }
  BeginUpdate();
  try {
    for (Integer i = 0; i < aStrings.Count(); ++i) {
      if (!OwnsRecords() || !source) {
        AddObject(aStrings.Strings(i), nullptr);  // another list's objects are never taken over
        continue;
      }
      TOwned<TvqLangInfoObject> holder = MakeOwned<TvqLangInfoObject>();
      // GetLangInfo is virtual, so a source that builds its records on demand works too: copying
      // the reserved words into an owning list gives each entry a full record of its own.
      holder->Info = source->GetLangInfo(i);
      AddObject(aStrings.Strings(i), holder.get());
      holder.release();
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TvqLangInfoRec TvqLangInfoList::GetLangInfo(Integer aIndex) const {
  // Records only ever come from AddLangInfo, so the slot holds one of ours or nothing.
  const auto* holder = static_cast<const TvqLangInfoObject*>(Objects(aIndex));
  // The empty record has kind vqlkFunction, so its kind alone does not tell it from a function's
  // record.
  return holder ? holder->Info : TvqLangInfoRec{};
}

Integer TvqLangInfoList::FirstIndexOfName(const String& aName) const {
  // A linear scan, because the list need not be sorted and the first of several equal names is
  // wanted.
  for (Integer i = 0; i < Count(); ++i)
    if (CompareStrings(Strings(i), aName) == 0) return i;
  return -1;
}

void TvqLangInfoList::RemoveLangInfo(const String& aName) {
  Integer index = FirstIndexOfName(aName);
  if (index < 0) return;
  Delete(index);
}

bool TvqLangInfoList::GetLangInfoForName(const String& aName, TvqLangInfoRec& aLangInfoRec) const {
  Integer index = FirstIndexOfName(aName);
  if (index < 0) return false;
  aLangInfoRec = GetLangInfo(index);
  return true;
}

// ---- TvqReservedWordInfoList

namespace {

struct TReservedWord {
  const Char* Text;
  TvqTokenType Kind;
};

// Row order is free, as the constructor sorts the list. Each kind appears once, so the search by
// kind has at most one answer.
constexpr TReservedWord kReservedWords[] = {
    {u"^", ttUpArrow},
    {u"*", ttStar},
    {u"(", ttLParen},
    {u")", ttRParen},
    {u"-", ttMinus},
    {u"+", ttPlus},
    {u"=", ttEqual},
    {u"[", ttLBracket},
    {u"]", ttRBracket},
    {u":", ttColon},
    {u";", ttSemiColon},
    {u"<", ttLt},
    {u">", ttGt},
    {u",", ttComma},
    {u".", ttPeriod},
    {u"/", ttSlash},
    {u":=", ttColonEqual},
    {u"<=", ttLe},
    {u">=", ttGe},
    {u"<>", ttNe},
    {u"..", ttDotDot},
    {u"and", ttAnd},
    {u"as", ttAs},
    {u"begin", ttBegin},
    {u"case", ttCase},
    {u"const", ttConst},
    {u"div", ttDiv},
    {u"do", ttDo},
    {u"downto", ttDownTo},
    {u"else", ttElse},
    {u"end", ttEnd},
    {u"for", ttFor},
    {u"function", ttFunction},
    {u"if", ttIf},
    {u"in", ttIn},
    {u"is", ttIs},
    {u"mod", ttMod},
    {u"not", ttNot},
    {u"of", ttOf},
    {u"or", ttOr},
    {u"procedure", ttProcedure},
    {u"repeat", ttRepeat},
    {u"then", ttThen},
    {u"to", ttTo},
    {u"until", ttUntil},
    {u"var", ttVar},
    {u"while", ttWhile},
    {u"xor", ttXor},
};
static_assert(std::size(kReservedWords) == 48);

// Created at unit start-up (lock first) and freed at shut-down (list first).
TCriticalSection* gReservedWordLock = nullptr;
TvqReservedWordInfoList* gReservedWords = nullptr;

// The kind is kept as a small number in the object slot, never dereferenced.
TObject* SlotOf(TvqTokenType aKind) {
  return reinterpret_cast<TObject*>(static_cast<std::uintptr_t>(aKind));
}

}  // namespace

TvqTokenType TvqReservedWordInfoList::KindOf(const TObject* aSlot) {
  // Reverses SlotOf; a null slot reads as the kind with ordinal 0.
  return static_cast<TvqTokenType>(reinterpret_cast<std::uintptr_t>(aSlot));
}

TvqReservedWordInfoList::TvqReservedWordInfoList() {
  BeginUpdate();
  for (const TReservedWord& word : kReservedWords) AddObject(word.Text, SlotOf(word.Kind));
  EndUpdate();
  // Find in IsReservedWord needs the sorted order, which is set up once after all rows are in.
  SetSorted(true);
}

TvqReservedWordInfoList::~TvqReservedWordInfoList() {
  // The slots hold token kinds, not records.
  Clear();
}

// Sorting and searching both use this comparison, so a change here affects the order as well as
// what counts as a match.
int TvqReservedWordInfoList::CompareStrings(const String& S1, const String& S2) const {
  return CompareText(S1, S2);
}

TvqLangInfoRec TvqReservedWordInfoList::GetLangInfo(Integer aIndex) const {
  TvqLangInfoRec info;
  info.LangKind = vqlkReservedWord;
  info.Name = Strings(aIndex);
  info.EditorText = info.Name;
  info.TypeData = KindOf(Objects(aIndex));
  return info;
}

void TvqReservedWordInfoList::Lock() {
  if (gReservedWordLock) gReservedWordLock->Enter();
}

void TvqReservedWordInfoList::UnLock() {
  if (gReservedWordLock) gReservedWordLock->Leave();
}

bool TvqReservedWordInfoList::IsReservedWord(const String& aWord, TvqTokenType& aTokenType) {
  aTokenType = ttUnknown;
  if (!gReservedWordLock) return false;
  TCriticalSectionLock guard(*gReservedWordLock);
  if (!gReservedWords) return false;
  Integer index;
  // For example, "WHILE" becomes "while", is found, and its slot gives ttWhile.
  if (!gReservedWords->Find(LowerCase(aWord), index)) return false;
  aTokenType = static_cast<TvqTokenType>(gReservedWords->GetLangInfo(index).TypeData);
  return true;
}

bool TvqReservedWordInfoList::IsReservedWordTokenType(TvqTokenType aTokenType, String& aWord) {
  aWord.clear();
  if (!gReservedWordLock) return false;
  TCriticalSectionLock guard(*gReservedWordLock);
  if (!gReservedWords) return false;
  // The list is ordered by text, not by kind, so this lookup has to walk it.
  for (Integer i = 0; i < gReservedWords->Count(); ++i) {
    if (KindOf(gReservedWords->Objects(i)) == aTokenType) {
      aWord = gReservedWords->Strings(i);
      break;
    }
  }
  return !aWord.empty();
}

void InitializeVqLngInf() {
  gReservedWordLock = new TCriticalSection;
  gReservedWords = NewObject<TvqReservedWordInfoList>();
}

void FinalizeVqLngInf() {
  FreeAndNil(gReservedWords);
  delete gReservedWordLock;
  // The static operations test this pointer, so it must be null once the lock is deleted.
  gReservedWordLock = nullptr;
}

}  // namespace quillary
