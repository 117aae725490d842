/*
 * Keeps a tree of components in two places that have to agree, the child's parent field and the
 * parent's child list; SetParent changes both. Moving a child and re-filing it by type work on the
 * list and leave the parent field as it is. During loading a position is merely stored, and
 * FixChildList applies it once the children have been read. Destruction and Transfer rely on
 * SetParent to take a relative out of its old list. The type class at the end maps member names to
 * these accessors for scripts and hands unknown names to its base.
 */
#include "core/kwRelatv.h"

#include <cstring>
#include <exception>
#include <vector>

#include "core/kwDsIntf.h"
#include "core/kwUtilsText.h"
#include "platform/classes/filer.h"
#include "platform/classes/reader.h"

namespace quillary {

TkwRelative::TkwRelative(TComponent* aOwner) : TkwCommunicator(aOwner), FChildren(NewObject<TList>()) {}

TkwRelative::~TkwRelative() = default;

// Runs before the destructors, so the virtual calls here still reach the overrides of a derived
// class. Leaving the parent first means that its list no longer holds this relative while the
// children are being freed.
void TkwRelative::BeforeDestruction() {
  Destroying();
  SetParent(nullptr);
  FreeChildren();
  TkwCommunicator::BeforeDestruction();
}

// Walks up from aRelative, so the cost is the depth of that relative and not the size of this
// subtree. A null aRelative answers false.
bool TkwRelative::IsSelfOrDescendant(const TkwRelative* aRelative) const {
  for (const TkwRelative* r = aRelative; r; r = r->GetParent())
    if (r == this) return true;
  return false;
}

void TkwRelative::SetParent(TkwRelative* Value) {
  // A derived class whose HasParent answers false never joins a parent; the call is ignored.
  if (!HasParent()) return;
  // A cycle would make every walk up the tree run without end.
  if (Value && IsSelfOrDescendant(Value))
    throw EQuillaryError(u"A relative cannot become a child of itself or of one of its descendants");
  // The old list is left before the new one is joined, so naming the current parent again moves
  // the relative to the end instead of listing it twice: A, B, C becomes B, C, A for A. The field
  // is set before AddChild, so an override of AddChild already sees the new parent.
  if (FParent) FParent->RemoveChild(this);
  FParent = Value;
  if (Value) Value->AddChild(this);
}

void TkwRelative::AddChild(TkwRelative* aChild) {
  FChildren->Add(aChild);
}

void TkwRelative::InsertChild(Integer aPosition, TkwRelative* aChild) {
  FChildren->Insert(aPosition, aChild);
}

Integer TkwRelative::IndexOfChild(TkwRelative* aChild) const {
  return FChildren->IndexOf(aChild);
}

void TkwRelative::MoveChild(Integer aCurIndex, Integer aNewIndex) {
  FChildren->Move(aCurIndex, aNewIndex);
}

Integer TkwRelative::RemoveChild(TkwRelative* aChild) {
  return FChildren->Remove(aChild);
}

TkwRelative* TkwRelative::GetChildForIndex(Integer aIndex) const {
  return static_cast<TkwRelative*>(FChildren->Items(aIndex));
}

Integer TkwRelative::GetIndex() const {
  TkwRelative* parent = GetParent();
  return parent ? parent->IndexOfChild(const_cast<TkwRelative*>(this)) : -1;
}

void TkwRelative::SetPosition(Integer aValue) {
  // Siblings may not have been read yet, and a move now would be clamped to an incomplete list.
  if (ComponentState().Contains(csReading)) {
    FPosition = aValue;
    return;
  }
  UpdatePosition(aValue);
  // Announced even when UpdatePosition found nothing to move.
  PropertyChange();
}

void TkwRelative::UpdatePosition(Integer aValue) {
  TkwRelative* parent = GetParent();
  if (!parent) return;
  if (aValue < 0) aValue = 0;
  const Integer count = parent->GetChildCount();
  // With three children a request for 7 becomes 2, the last place.
  if (count > 0 && aValue >= count) aValue = count - 1;
  if (GetPosition() == aValue) return;
  // Removing first makes aValue the final place: moving A to 2 in A, B, C leaves B, C and then
  // gives B, C, A. The parent field is not involved, so SetParent is not needed.
  if (parent->IndexOfChild(this) >= 0) parent->RemoveChild(this);
  parent->InsertChild(aValue, this);
}

void TkwRelative::SetChildType(Integer aValue) {
  if (!HasParent()) return;
  TkwRelative* parent = GetParent();
  // The type changes while the relative is out of the list, so RemoveChild still sees the old type
  // and AddChild the new one. The parent field stays set throughout, and with the AddChild of this
  // class the relative ends up last.
  if (parent) parent->RemoveChild(this);
  FChildType = aValue;
  if (parent) parent->AddChild(this);
}

void TkwRelative::FreeChildren() {
  FFreeingChildren = true;
  // Every child is freed even when one of them raises; the first error is raised afterwards.
  std::exception_ptr error;
  // The last entry is fetched anew in each round because the list shrinks as the children detach
  // themselves.
  while (FChildren->Count() > 0) {
    auto* child = static_cast<TkwRelative*>(FChildren->Last());
    try {
      child->Free();
    } catch (...) {
      if (!error) error = std::current_exception();
    }
    // Each child leaves the list through its own SetParent(nil); one that did not must not be
    // freed twice.
    if (FChildren->Count() > 0 && FChildren->Last() == child) FChildren->Delete(FChildren->Count() - 1);
  }
  FChildren->Clear();
  // Reset before the error is raised again, so that a failed run does not leave the relative
  // marked as freeing.
  FFreeingChildren = false;
  if (error) std::rethrow_exception(error);
}

void TkwRelative::Transfer(TkwCommunicator* aSource) {
  if (!Is<TkwRelative>(aSource)) return;
  auto* source = static_cast<TkwRelative*>(aSource);
  // Both directions are checked before anything changes. A source below this relative would
  // otherwise be freed by FreeChildren before its children could be taken.
  if (IsSelfOrDescendant(source) || source->IsSelfOrDescendant(this))
    throw EQuillaryError(u"A relative cannot take over the children of itself, an ancestor or a descendant");
  FOrderedChildren = source->OrderedChildren();
  SetParent(source->GetParent());
  FreeChildren();
  const Integer count = source->GetChildCount();
  // Index 0 is taken in each round because SetParent removes the child from the source, so A, B, C
  // arrive in that order. The count taken beforehand ends the loop even if a child stays in the
  // source's list.
  for (Integer i = 0; i < count && source->GetChildCount() > 0; ++i) {
    TkwRelative* child = source->GetChildForIndex(0);
    const bool sharedOwner = child->Owner() == source->Owner();
    child->SetParent(this);
    if (sharedOwner) child->ChangeOwner(Owner());
  }
}

void TkwRelative::ChangeOwner(TComponent* aNewOwner) {
  // Remembered because the inherited call replaces it, while the children are compared with the
  // old owner.
  TComponent* oldOwner = Owner();
  if (aNewOwner == oldOwner) return;
  TkwCommunicator::ChangeOwner(aNewOwner);
  // The loop runs over a copy, so the child list may change while children are re-owned.
  std::vector<TkwRelative*> children;
  for (Pointer p : FChildren->List()) children.push_back(static_cast<TkwRelative*>(p));
  // The recursion stops at a child with a different owner; relatives below it keep their owner
  // even if it was the old one.
  for (TkwRelative* child : children)
    if (child->Owner() == oldOwner) child->ChangeOwner(aNewOwner);
}

void TkwRelative::PropertyChange() {
  TkwCommunicator::PropertyChange();
  ChildListChanged();
  if (TkwRelative* parent = GetParent())
    if (IkwComponentDesigner* designer = parent->GetComponentDesigner()) designer->ChildPropertyChanged();
}

// Key property

Integer TkwRelative::IndexOfKeyPropValue(const String& aValue) const {
  // The first match wins when several children have the same text. Values are read afresh on every
  // search, so there is no index to update when a key changes.
  for (Integer i = 0; i < GetChildCount(); ++i)
    if (TvqRTTI::Class()->GetPropValueAsString(GetChildForIndex(i), FKeyPropName) == aValue) return i;
  return -1;
}

TkwRelative* TkwRelative::GetChildForKeyPropValue(const String& aValue) const {
  Integer index = IndexOfKeyPropValue(aValue);
  return index < 0 ? nullptr : GetChildForIndex(index);
}

bool TkwRelative::GetChildKeyPropValues(TStrings* aStrings) const {
  if (!aStrings) return false;
  aStrings->Clear();
  for (Integer i = 0; i < GetChildCount(); ++i)
    aStrings->Add(TvqRTTI::Class()->GetPropValueAsString(GetChildForIndex(i), FKeyPropName));
  return aStrings->Count() > 0;
}

// Streaming

void TkwRelative::SetParentComponent(TComponent* Value) {
  // A parent component of another class leaves the present parent unchanged.
  if (Is<TkwRelative>(Value)) SetParent(static_cast<TkwRelative*>(Value));
}

void TkwRelative::GetChildren(TGetChildProc Proc, TComponent* Root) {
  // The order written here is the order in which AddChild appends the children on loading.
  for (Pointer p : FChildren->List()) Proc(static_cast<TkwRelative*>(p));
  SaveComponents(Proc);
}

void TkwRelative::DefineProperties(TFiler* Filer) {
  if (AppearsOnComponentPalette()) TkwCommunicator::DefineProperties(Filer);
  // Old streams hold the child type; it is read and never written again.
  if (!TvqRTTI::Class()->IsValidPropName(&ClassType(), u"ChildType"))
    Filer->DefineProperty(u"ChildType", TReaderProc::Bind<&TkwRelative::ReadChildType>(this), nullptr, false);
}

void TkwRelative::ReadChildType(TReader* Reader) {
  // Sets the field alone, without the leaving and rejoining that SetChildType does.
  FChildType = Reader->ReadInteger();
}

void TkwRelative::ReadState(TReader* Reader) {
  // Has to come first, since FixChildList needs the children and their stored positions.
  TkwCommunicator::ReadState(Reader);
  FixChildList();
}

// Sorts the children into slots by stored position before moving any, because moving changes the
// list being read. Stored positions 2, 0, 1 for A, B, C give the slots B, C, A; the moves then
// produce B, A, C and B, C, A. Positions outside the list, including the -1 of a child without
// one, get no slot, and of two children with the same position the later one takes it.
// UpdatePosition is called directly because SetPosition would only store the value while reading.
void TkwRelative::FixChildList() {
  if (!FOrderedChildren) return;
  const Integer count = GetChildCount();
  if (count == 0) return;
  std::vector<TkwRelative*> slots(static_cast<size_t>(count), nullptr);
  for (Integer i = 0; i < count; ++i) {
    TkwRelative* child = GetChildForIndex(i);
    if (child->FPosition >= 0 && child->FPosition < count)
      slots[static_cast<size_t>(child->FPosition)] = child;
  }
  for (Integer j = 0; j < count; ++j)
    if (slots[static_cast<size_t>(j)]) slots[static_cast<size_t>(j)]->UpdatePosition(j);
}

// TvqTkwRelativeRTTI

namespace {

enum class RelMember {
  None,
  AllChildCount,
  ChildCount,
  ChildType,
  FreeingChildren,
  Index,
  OrderedChildren,
  Parent,
  Position
};

// None tells the callers to pass the name on to the inherited type class.
RelMember RelMemberOf(const String& aName) {
  static const struct {
    const Char* Name;
    RelMember Member;
  } kMembers[] = {
      {u"AllChildCount", RelMember::AllChildCount},
      {u"ChildCount", RelMember::ChildCount},
      {u"ChildType", RelMember::ChildType},
      {u"FreeingChildren", RelMember::FreeingChildren},
      {u"Index", RelMember::Index},
      {u"OrderedChildren", RelMember::OrderedChildren},
      {u"Parent", RelMember::Parent},
      {u"Position", RelMember::Position},
  };
  for (const auto& m : kMembers)
    if (kwEqual(aName, m.Name)) return m.Member;
  return RelMember::None;
}

// Copying bytes asks nothing of the buffer's alignment. The buffer carries no size, so T has to
// match the data type that GetPropRec reports for the member.
template <class T>
void Store(void* aBuffer, T aValue) {
  std::memcpy(aBuffer, &aValue, sizeof(T));
}

template <class T>
T Load(const void* aBuffer) {
  T v;
  std::memcpy(&v, aBuffer, sizeof(T));
  return v;
}

}  // namespace

// The read-only flags have to agree with SetPropValue, which accepts just the members described as
// writable here.
bool TvqTkwRelativeRTTI::GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const {
  switch (RelMemberOf(aPropName)) {
    case RelMember::None:
      return TvqTkwCommunicatorRTTI::GetPropRec(aClass, aPropName, aPropRec);
    case RelMember::AllChildCount:
    case RelMember::ChildCount:
    case RelMember::Index:
      PropToRec(aPropName, daInteger, true, aPropRec);
      break;
    case RelMember::ChildType:
    case RelMember::Position:
      PropToRec(aPropName, daInteger, false, aPropRec);
      break;
    case RelMember::FreeingChildren:
    case RelMember::OrderedChildren:
      PropToRec(aPropName, daBoolean, true, aPropRec);
      break;
    case RelMember::Parent:
      ClassPropToRec(aPropName, &TkwRelative::StaticClass(), false, aPropRec);
      break;
  }
  return true;
}

bool TvqTkwRelativeRTTI::GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const {
  const RelMember member = RelMemberOf(aPropName);
  // Past this test the cast is valid and the buffer is present; other cases go to the inherited
  // type class.
  if (member == RelMember::None || !Is<TkwRelative>(aObject) || !aValue)
    return TvqTkwCommunicatorRTTI::GetPropValue(aObject, aPropName, aValue);
  auto* r = static_cast<TkwRelative*>(aObject);
  switch (member) {
    case RelMember::AllChildCount:
      Store<Integer>(aValue, r->GetAllChildCount());
      break;
    case RelMember::ChildCount:
      Store<Integer>(aValue, r->GetChildCount());
      break;
    case RelMember::ChildType:
      Store<Integer>(aValue, r->ChildType());
      break;
    case RelMember::FreeingChildren:
      Store<bool>(aValue, r->FreeingChildren());
      break;
    case RelMember::Index:
      Store<Integer>(aValue, r->GetIndex());
      break;
    case RelMember::OrderedChildren:
      Store<bool>(aValue, r->OrderedChildren());
      break;
    case RelMember::Parent:
      // Stored as TObject*, the same pointer type that SetPropValue loads for this member.
      Store<TObject*>(aValue, r->GetParent());
      break;
    case RelMember::Position:
      Store<Integer>(aValue, r->GetPosition());
      break;
    case RelMember::None:
      break;
  }
  return true;
}

bool TvqTkwRelativeRTTI::SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const {
  const RelMember member = RelMemberOf(aPropName);
  if (member == RelMember::None || !Is<TkwRelative>(aObject) || !aValue)
    return TvqTkwCommunicatorRTTI::SetPropValue(aObject, aPropName, aValue);
  auto* r = static_cast<TkwRelative*>(aObject);
  switch (member) {
    case RelMember::ChildType:
      r->SetChildType(Load<Integer>(aValue));
      return true;
    case RelMember::Position:
      r->SetPosition(Load<Integer>(aValue));
      return true;
    case RelMember::Parent: {
      auto* parent = Load<TObject*>(aValue);
      // An object of another class from a script is refused, never cast.
      if (parent && !Is<TkwRelative>(parent)) return false;
      // A null parent is accepted and detaches the relative. A parent that would close a cycle
      // makes SetParent raise, and the error passes through to the caller.
      r->SetParent(static_cast<TkwRelative*>(parent));
      return true;
    }
    // Read-only members end here and are not offered to the inherited type class.
    default:
      return false;
  }
}

void InitializeKwRelatv() {
  vqRegisterRTTI(TvqTkwRelativeRTTI::Class());
}

void FinalizeKwRelatv() {
  vqUnRegisterRTTI(TvqTkwRelativeRTTI::Class());
}

}  // namespace quillary
