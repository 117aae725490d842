/*
 * Keeps an ordered list of bound methods without duplicates and calls them in turn. The event
 * forwards its work to the list for as long as it has one, and the list owns one entry object per
 * handler. Inserting a handler also asks its instance, where it can, to report being freed; that
 * report arrives through Notification or Notify and removes the instance's entries. Calls walk the
 * live list, so handlers may change it, or destroy it, while the walk runs.
 */
#include "core/kwMulticast.h"

#include <atomic>
#include <set>
#include <utility>

namespace quillary {

namespace {
std::uint64_t NextEntrySerial() {
  // Atomic, so entries made on different threads get different numbers; the first one is 1.
  static std::atomic<std::uint64_t> serial{0};
  return ++serial;
}
}  // namespace

TkwMethodPointer::TkwMethodPointer(const TMethod& aMethod)
    : FInstance(static_cast<TObject*>(aMethod.Data)), FCode(aMethod.Code), FSerial(NextEntrySerial()) {}

// ---------------------------------------------------------------------------------------------

TkwMethodPointerList::TkwMethodPointerList(TComponent* aOwner)
    : TkwCommunicator(aOwner), FInnerList(new TObjectList(true)) {}

void TkwMethodPointerList::BeforeDestruction() {
  TkwCommunicator::BeforeDestruction();
  // From here on the list pointer is null, and the methods that test for it do nothing if they are
  // called late in the teardown.
  FInnerList.reset();
}

TkwMethodPointer* TkwMethodPointerList::Entry(Integer aIndex) const {
  return static_cast<TkwMethodPointer*>(FInnerList->Items(aIndex));
}

Integer TkwMethodPointerList::IndexOf(const TMethod& aMethod) const {
  if (!FInnerList) return -1;
  for (Integer i = 0; i < FInnerList->Count(); ++i)
    if (Entry(i)->GetTMethod() == aMethod) return i;
  return -1;
}

void TkwMethodPointerList::Insert(Integer aIndex, const TMethod& aMethod) {
  // A handler already listed keeps its place, so prepending it again does not move it to the
  // front.
  if (!FInnerList || IndexOf(aMethod) >= 0) return;
  FInnerList->Insert(aIndex, new TkwMethodPointer(aMethod));
  // The handler's instance tells the list when it is freed.
  auto* instance = static_cast<TObject*>(aMethod.Data);
  // An instance that is neither kind sends no notice, so its handlers must be removed before it is
  // freed, or the entry keeps a dangling pointer.
  if (Is<TkwCommunicator>(instance))
    AddNotify(static_cast<TkwCommunicator*>(instance));
  else if (Is<TComponent>(instance))
    static_cast<TComponent*>(instance)->FreeNotification(this);
}

void TkwMethodPointerList::Add(const TMethod& aMethod) {
  Insert(FInnerList ? FInnerList->Count() : 0, aMethod);
}

void TkwMethodPointerList::Prepend(const TMethod& aMethod) {
  Insert(0, aMethod);
}

void TkwMethodPointerList::Remove(const TMethod& aMethod) {
  Integer index = IndexOf(aMethod);
  if (index >= 0) FInnerList->Delete(index);
}

void TkwMethodPointerList::Remove(TObject* aObject) {
  if (!FInnerList) return;
  // Runs backwards because a deletion shifts the entries after it down by one.
  for (Integer i = FInnerList->Count() - 1; i >= 0; --i)
    if (Entry(i)->Instance() == aObject) FInnerList->Delete(i);
}

TMethod TkwMethodPointerList::GetMethodForIndex(Integer aIndex) const {
  return Entry(aIndex)->GetTMethod();
}

void TkwMethodPointerList::CallHandlers(TObject* Sender, TObject* aParameters) {
  if (!FInnerList || FInnerList->Count() == 0) return;
  // The walk follows the live list in its order: a handler added during the walk is called in the
  // same walk, one removed before its turn is not, and removing one never skips the next. Each
  // handler runs at most once per walk, also when it removes and adds itself again (which would
  // otherwise keep the walk going for ever).
  std::set<std::pair<void*, TObject*>> called;
  TWalkScope walk(this);
  for (;;) {
    // Dead is asked first, since a handler may have freed this object and FInnerList could then no
    // longer be read.
    if (walk.Dead() || !FInnerList) return;
    TkwMethodPointer* next = nullptr;
    // The search restarts at the front because a handler may have shifted the indexes: if A
    // removes itself from A, B, C, the next search finds B at 0.
    for (Integer i = 0; i < FInnerList->Count() && !next; ++i)
      if (!called.count({Entry(i)->Code(), Entry(i)->Instance()})) next = Entry(i);
    if (!next) return;
    // Recorded before the call, since the handler may delete its own entry; next is not used once
    // the handler has started.
    called.insert({next->Code(), next->Instance()});
    kwMulticast::TkwNotifyEvent::FromTMethod(next->GetTMethod())(Sender, aParameters);
  }
}

void TkwMethodPointerList::Notification(TComponent* AComponent, TOperation Operation) {
  TkwCommunicator::Notification(AComponent, Operation);
  if (Operation == opRemove) Remove(static_cast<TObject*>(AComponent));
}

void TkwMethodPointerList::Notify(TkwCommunicator* aCommunicator, TkwOperationType aOperation) {
  TkwCommunicator::Notify(aCommunicator, aOperation);
  if (aOperation == kwopRemove) Remove(static_cast<TObject*>(aCommunicator));
}

// ---------------------------------------------------------------------------------------------

TkwMulticastEvent::TkwMulticastEvent() : FMethodPointers(NewObject<TkwMethodPointerList>(nullptr)) {}

void TkwMulticastEvent::BeforeDestruction() {
  // Dropping the list first makes later calls on the event do nothing and the count zero.
  FMethodPointers.reset();
  TObject::BeforeDestruction();
}

void TkwMulticastEvent::AddNotify(kwMulticast::TkwNotifyEvent aNotifyEvent) {
  if (FMethodPointers) FMethodPointers->Add(aNotifyEvent.AsTMethod());
}

void TkwMulticastEvent::PrependNotify(kwMulticast::TkwNotifyEvent aNotifyEvent) {
  if (FMethodPointers) FMethodPointers->Prepend(aNotifyEvent.AsTMethod());
}

void TkwMulticastEvent::RemoveNotify(kwMulticast::TkwNotifyEvent aNotifyEvent) {
  if (FMethodPointers) FMethodPointers->Remove(aNotifyEvent.AsTMethod());
}

void TkwMulticastEvent::RemoveNotify(TObject* aListener) {
  if (FMethodPointers) FMethodPointers->Remove(aListener);
}

kwMulticast::TkwNotifyEvent TkwMulticastEvent::GetNotifyEvent(Integer aIndex) const {
  // Without a list no index is valid, so this raises the same exception class as an index out of
  // range.
  if (!FMethodPointers) throw EListError(String(SysConst::SListIndexError), {aIndex});
  return kwMulticast::TkwNotifyEvent::FromTMethod(FMethodPointers->GetMethodForIndex(aIndex));
}

bool TkwMulticastEvent::GetEmpty() const {
  return !FMethodPointers || FMethodPointers->Count() == 0;
}

void TkwMulticastEvent::Notify(TObject* Sender, TObject* aParameters) {
  if (FMethodPointers) FMethodPointers->CallHandlers(Sender, aParameters);
}

}  // namespace quillary
