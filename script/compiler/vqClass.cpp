/*
 * Implements parts of the script's compile tree: finding the program a node belongs to, the single
 * result value a statement owns, syntax error texts, and the bin that holds loose nodes until they
 * are freed. A statement keeps its result value in a field beside its ordinary children, and the
 * AddChild and RemoveChild overrides keep that field in step with the value's parent link. The bin
 * and its items point at each other through a slot number stored in the item, and an item that has
 * gained a parent by release time is left to that parent.
 */
#include "script/compiler/vqClass.h"

#include "core/kwUtilsLanguage.h"
#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "script/values/vqClassValue.h"

namespace quillary {

// ---------------------------------------------------------------------------------------------
// TvqCompilable

TvqCompilable* TvqCompilable::ProgramNode() {
  // The search starts above this node, so a program never finds itself, and a parent that is not
  // compilable ends it with null.
  for (TvqRelative* node = Parent(); node;) {
    TvqCompilable* compilable = node->AsCompilable();
    if (!compilable) return nullptr;
    if (compilable->AsProgram()) return compilable;
    node = compilable->Parent();
  }
  return nullptr;
}

TvqProgram* TvqCompilable::GetProgram() {
  TvqCompilable* node = ProgramNode();
  return node ? node->AsProgram() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// TvqStatement

void TvqStatement::BeforeDestruction() {
  FreeResultValue();
  inherited::BeforeDestruction();
}

// The statement's own result value is initialized first, then nested statements recursively; other
// children are passed over.
void TvqStatement::Initialize() {
  if (FResultValue) FResultValue->Initialize();
  for (Integer i = 0; i < GetChildCount(); ++i) {
    TvqRelative* child = GetChildForIndex(i);
    if (TvqCompilable* compilable = child->AsCompilable(); compilable && Is<TvqStatement>(compilable))
      static_cast<TvqStatement*>(compilable)->Initialize();
  }
}

void TvqStatement::SetResultValue(TvqValue* aValue) {
  // Setting the current value again must not reach FreeResultValue, which would destroy the value
  // being set.
  if (aValue == FResultValue) {
    if (aValue) aValue->SetIsReference(true);
    return;
  }
  FreeResultValue();
  if (!aValue) return;
  // The child type has to be set before the parent, because AddChild uses it to store the value in
  // FResultValue instead of the child list.
  aValue->SetTheChildType(vqctResultValue);
  aValue->SetParent(this);
  aValue->SetIsReference(true);
}

void TvqStatement::FreeResultValue() {
  TvqValue* value = FResultValue;
  if (!value) return;
  value->Free();  // leaves through RemoveChild, which clears the field
  FResultValue = nullptr;
}

void TvqStatement::AddChild(TvqRelative* aChild) {
  if (aChild && aChild->ChildType() == vqctResultValue && Is<TvqValue>(aChild)) {
    TvqValue* value = static_cast<TvqValue*>(aChild);
    // A statement holds one result value, so a different earlier one is freed before the field is
    // overwritten.
    if (FResultValue && FResultValue != value) FreeResultValue();
    FResultValue = value;
    return;
  }
  inherited::AddChild(aChild);
}

Integer TvqStatement::RemoveChild(TvqRelative* aChild) {
  if (aChild && aChild == FResultValue) {
    FResultValue = nullptr;
    // The result value has no place in the child list, so 0 is returned without asking the base
    // class.
    return 0;
  }
  return inherited::RemoveChild(aChild);
}

// ---------------------------------------------------------------------------------------------
// TvqSyntaxError

TvqSyntaxError::TvqSyntaxError() {
  SetTheChildType(vqctSyntaxError);
}

TvqSyntaxError* TvqSyntaxError::CreateError() {
  return NewObject<TvqSyntaxError>();
}

TvqProgram* TvqSyntaxError::ProgramObject() const {
  TvqRelative* parent = Parent();
  TvqCompilable* compilable = parent ? parent->AsCompilable() : nullptr;
  return compilable ? compilable->AsProgram() : nullptr;
}

String TvqSyntaxError::ErrorMessage() const {
  TvqRelative* parent = Parent();
  TvqCompilable* compilable = parent ? parent->AsCompilable() : nullptr;
  // The name stays empty unless the direct parent is a program.
  const String name = compilable && compilable->AsProgram() ? compilable->GetProgramName() : String();
  const String line = IntToStr(FLineNo);
  return kwLoadStrWithParms(933, {name, line}) + u": " + FMsg;
}

// ---------------------------------------------------------------------------------------------
// TvqThrowAwayBin

void TvqThrowAwayBin::BeforeDestruction() {
  Clear();
  inherited::BeforeDestruction();
}

bool TvqThrowAwayBin::Contains(const TvqRelative* aThrowAway) const {
  return aThrowAway && aThrowAway->FThrowAwayBin == this && aThrowAway->FBinSlot >= 0;
}

void TvqThrowAwayBin::Add(TvqRelative* aThrowAway) {
  if (!aThrowAway || Contains(aThrowAway)) return;
  // An item sits in one bin at a time, so joining this one first empties its slot in the other.
  if (aThrowAway->FBinSlot >= 0 && aThrowAway->FThrowAwayBin) aThrowAway->FThrowAwayBin->Vacate(aThrowAway);
  aThrowAway->FThrowAwayBin = this;
  aThrowAway->FBinSlot = static_cast<Integer>(FSlots.size());
  FSlots.push_back(aThrowAway);
  ++FCount;
}

// The item must be in this bin. Its slot is nulled, not erased, so other items' FBinSlot stays
// valid: removing b from [a, b, c] leaves [a, null, c], and removing c then trims to [a].
void TvqThrowAwayBin::Vacate(TvqRelative* aThrowAway) {
  FSlots[static_cast<std::size_t>(aThrowAway->FBinSlot)] = nullptr;
  aThrowAway->FBinSlot = -1;
  --FCount;
  TrimEnd();
}

void TvqThrowAwayBin::TrimEnd() {
  while (!FSlots.empty() && !FSlots.back()) FSlots.pop_back();
}

void TvqThrowAwayBin::Release(TvqRelative* aItem) {
  Vacate(aItem);
  if (!aItem->Parent())
    aItem->Free();
  else
    aItem->FThrowAwayBin = nullptr;  // adopted: its program's bin is looked up anew
}

void TvqThrowAwayBin::Remove(TvqRelative* aThrowAway) {
  if (Contains(aThrowAway)) Vacate(aThrowAway);
}

void TvqThrowAwayBin::Clear() {
  // Each item leaves its slot before it is freed; freeing one may free or add others, so the
  // walk re-reads the slots as it goes. An item that a tree has adopted since (a statement's
  // result value) belongs to the tree and only leaves the bin.
  for (std::size_t i = 0; i < FSlots.size(); ++i) {
    TvqRelative* item = FSlots[i];
    if (!item) continue;
    Release(item);
  }
  FSlots.clear();
  FCount = 0;
}

// Releases the newest items first until no more than aMark slots remain: with five slots and a
// mark of 2, slots 4, 3 and 2 go. Slots are compared, not FCount, since gaps count too.
void TvqThrowAwayBin::ReleaseTo(TMark aMark) {
  while (FSlots.size() > aMark) {
    TvqRelative* last = FSlots.back();
    if (!last) {
      FSlots.pop_back();
      continue;
    }
    Release(last);
  }
}

// The index counts occupied slots only, so in [a, null, c] index 1 gives c; anything outside 0 to
// FCount - 1 raises EListError.
TvqRelative* TvqThrowAwayBin::GetItemForIndex(Integer aIndex) const {
  if (aIndex >= 0 && aIndex < FCount) {
    Integer n = 0;
    for (TvqRelative* item : FSlots)
      if (item && n++ == aIndex) return item;
  }
  throw EListError(SysConst::SListIndexError, {aIndex});
}

// ---------------------------------------------------------------------------------------------
// TvqProgramCommunicator

TvqProgramCommunicator* TvqProgramCommunicator::CreateWithProgram(TvqProgram* aProgram) {
  return NewObject<TvqProgramCommunicator>(aProgram);
}

}  // namespace quillary
