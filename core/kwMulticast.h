// kwMulticast: an event to which any number of handlers subscribe. A handler whose instance is
// freed leaves the event by itself: the handler list links to communicator instances and asks
// other components for free notification.
//
// A handler's instance is the object its method is bound to; it must be a TObject (the instance
// pointer of the method is that object's address).
#pragma once

#include <cstdint>

#include "core/kwComm.h"
#include "platform/base/method.h"
#include "platform/classes/lists.h"

namespace quillary {

namespace kwMulticast {
using TkwNotifyEvent = Method<void(TObject* Sender, TObject* aParameters)>;
}  // namespace kwMulticast

class TkwMethodPointer : public TObject {
  QUILLARY_CLASS(TkwMethodPointer, TObject)
 public:
  explicit TkwMethodPointer(const TMethod& aMethod);

  TObject* Instance() const { return FInstance; }
  void* Code() const { return FCode; }
  TMethod GetTMethod() const { return TMethod{FCode, FInstance}; }
  TMethod Method() const { return GetTMethod(); }
  // Tells this entry from another made later at the same address.
  std::uint64_t Serial() const { return FSerial; }

 protected:
  ~TkwMethodPointer() override = default;

 private:
  TObject* FInstance;
  void* FCode;
  std::uint64_t FSerial;
};

class TkwMethodPointerList : public TkwCommunicator {
  QUILLARY_CLASS(TkwMethodPointerList, TkwCommunicator)
 public:
  explicit TkwMethodPointerList(TComponent* aOwner);

  void Add(const TMethod& aMethod);
  void Prepend(const TMethod& aMethod);
  Integer IndexOf(const TMethod& aMethod) const;
  // Deletes the first equal entry; the link made by Add stays.
  void Remove(const TMethod& aMethod);
  // Deletes every entry whose instance is aObject.
  void Remove(TObject* aObject);
  // Raises EListError for an index out of range.
  TMethod GetMethodForIndex(Integer aIndex) const;
  TkwMethodPointer* Entry(Integer aIndex) const;
  Integer GetCount() const { return FInnerList->Count(); }
  Integer Count() const { return GetCount(); }

  void Notify(TkwCommunicator* aCommunicator, TkwOperationType aOperation) override;
  void BeforeDestruction() override;
  // Calls every handler in list order, each at most once (also one that removes and adds itself
  // again); handlers added during the call are called in the same call, one removed before its
  // turn is not.
  void CallHandlers(TObject* Sender, TObject* aParameters);

 protected:
  ~TkwMethodPointerList() override = default;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void Insert(Integer aIndex, const TMethod& aMethod);

  TOwned<TObjectList> FInnerList;
};

class TkwMulticastEvent : public TObject {
  QUILLARY_CLASS(TkwMulticastEvent, TObject)
 public:
  TkwMulticastEvent();
  void BeforeDestruction() override;

  virtual void AddNotify(kwMulticast::TkwNotifyEvent aNotifyEvent);
  virtual void RemoveNotify(kwMulticast::TkwNotifyEvent aNotifyEvent);
  // Removes every handler of aListener.
  virtual void RemoveNotify(TObject* aListener);
  // Calls every handler with (Sender, aParameters), in order. A handler removed before its turn is
  // not called; handlers added during the call are called in the same call.
  virtual void Notify(TObject* Sender, TObject* aParameters);
  virtual void PrependNotify(kwMulticast::TkwNotifyEvent aNotifyEvent);

  kwMulticast::TkwNotifyEvent GetNotifyEvent(Integer aIndex) const;
  bool GetEmpty() const;
  bool Empty() const { return GetEmpty(); }
  Integer Count() const { return FMethodPointers ? FMethodPointers->Count() : 0; }

 protected:
  ~TkwMulticastEvent() override = default;

 private:
  TOwned<TkwMethodPointerList> FMethodPointers;
};

}  // namespace quillary
