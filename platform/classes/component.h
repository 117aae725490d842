// Components: ownership, names, states, notifications and the hooks that component streams call;
// persistent objects (TPersistent) come from persistent.h.
//
// Components are created with an owner through their constructor and released with Free():
//   auto* label = NewObject<TkwLabel>(report);   // report owns label and frees it with itself
//   TComponent* c = cls->Create(report);          // the same through a class reference
// A component freed by someone else leaves its owner first. Never hold an owned component in a
// TOwned<>: the owner frees it.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/method.h"
#include "platform/base/object.h"
#include "platform/base/set.h"
#include "platform/base/typeinfo.h"
#include "platform/classes/persistent.h"
#include "platform/classes/published.h"

namespace quillary {

class TComponent;

QUILLARY_ENUM(TComponentStateFlag, csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor,
              csUpdating, csFixups, csFreeNotification, csInline, csDesignInstance)
using TComponentState = Set<TComponentStateFlag, 16>;

QUILLARY_ENUM(TOperation, opInsert, opRemove)

using TGetChildProc = Method<void(TComponent* Child)>;

// Whether aName is a valid identifier: a letter or underscore, then letters, digits or underscores.
bool IsValidIdent(std::u16string_view aName);

class TComponent : public TPersistent {
  QUILLARY_CLASS(TComponent, TPersistent)
 public:
  explicit TComponent(TComponent* AOwner);

  // Inserts the new component into its owner.
  void AfterConstruction() override;
  // Marks the component and what it owns as destroying, tells its free-notification partners,
  // frees its components and leaves its owner.
  void BeforeDestruction() override;

  TComponent* Owner() const { return FOwner; }
  const String& Name() const { return FName; }
  // Raises EComponentError, changing nothing, for a name that is not an identifier or that another
  // component of the same owner has (ignoring case).
  virtual void SetName(const String& aNewName);
  NativeInt Tag() const { return FTag; }
  void SetTag(NativeInt aValue) { FTag = aValue; }
  const TComponentState& ComponentState() const { return FComponentState; }

  Integer ComponentCount() const { return static_cast<Integer>(FComponents.size()); }
  // Raises EListError for an index out of range.
  TComponent* Components(Integer aIndex) const;
  // The position in the owner's list; -1 without owner.
  Integer ComponentIndex() const;
  void SetComponentIndex(Integer aValue);
  // The owned component of that name (ignoring case); nil for an empty name or none.
  TComponent* FindComponent(std::u16string_view aName) const;

  // Takes aComponent into the owned list (leaving its former owner); raises EComponentError when its
  // name is taken here or when it would come to own itself.
  void InsertComponent(TComponent* aComponent);
  // Gives aComponent up without freeing it.
  void RemoveComponent(TComponent* aComponent);
  // Frees every owned component, last first.
  void DestroyComponents();
  void Destroying();

  // aComponent is told (Notification with opRemove) when this component is freed, and the other way
  // round.
  void FreeNotification(TComponent* aComponent);
  void RemoveFreeNotification(TComponent* aComponent);

  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* Value) {}
  // Calls Proc for every child that streams write with this component; Root is the streamed root.
  virtual void GetChildren(TGetChildProc Proc, TComponent* Root) {}
  virtual TComponent* GetChildOwner() { return nullptr; }
  virtual TComponent* GetChildParent() { return this; }
  virtual void SetChildOrder(TComponent* Child, Integer Order) {}

  String GetNamePath() const override { return FName; }
  void SetDesigning(bool aValue, bool aSetChildren = true);
  void SetInline(bool aValue);
  void SetAncestor(bool aValue);
  void Updating() { FComponentState.Include(csUpdating); }
  void Updated() { FComponentState.Exclude(csUpdating); }

  // Stream hooks: a reader reads the component's properties and children through ReadState and
  // calls Loaded when the whole stream is read; a writer writes it through WriteState.
  virtual void Loaded();
  virtual void ReadState(TReader* Reader);
  virtual void WriteState(TWriter* Writer);

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, Name).Stored(false);
    QUILLARY_PROPERTY(b, Tag).Default(0);
  }

 protected:
  ~TComponent() override;

  // Told when aComponent is inserted into or removed from this owner, and when a free-notification
  // partner is freed. The default passes the news on to every owned component.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  virtual void ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName);
  virtual void ValidateContainer(TComponent* AComponent) {}
  TPersistent* GetOwner() const override { return FOwner; }

  TComponentState FComponentState;

  friend class TReader;
  friend class TWriter;

 private:
  void Insert(TComponent* aComponent);
  void Remove(TComponent* aComponent);
  void UnlinkFreeNotification(TComponent* aComponent);
  void IndexName(TComponent* aComponent);
  // Whether aComponent may do anything with a notice: a component of a class that keeps the default
  // Notification, without components or free-notification partners, does nothing with it.
  static bool MayHear(const TComponent* aComponent);
  void Hears(TComponent* aComponent);
  void UnindexName(TComponent* aComponent, const String& aName);

  struct TNameIndex;
  struct TNoticeWalk;

  TComponent* FOwner = nullptr;
  TComponent* FPendingOwner = nullptr;  // set by the constructor, taken by AfterConstruction
  String FName;
  NativeInt FTag = 0;
  std::vector<TComponent*> FComponents;
  std::vector<bool> FHears;  // per owned component: MayHear, kept true once it was
  size_t FHearing = 0;       // how many of FHears are true
  std::vector<TComponent*> FFreeNotifies;
  std::unique_ptr<TNameIndex> FNameIndex;  // the owned components by name; made with the first name
  TNoticeWalk* FWalks = nullptr;           // notices under way over FComponents, innermost first
};

using TComponentClass = const MetaClass*;

namespace detail {
// Tells the readers finishing a load on this thread that a component is being freed (by another's
// Loaded, say), so they reach it no more. Every component calls it as it is freed; without a load
// being finished it does nothing.
void ForgetLoadingComponent(const TComponent* aComponent);
}  // namespace detail

// A list of components that drops a component as soon as it is freed. When it owns its items
// (the default) it frees them when they are deleted or the list is cleared or freed.
class TComponentList : public TObject {
  QUILLARY_CLASS(TComponentList, TObject)
 public:
  explicit TComponentList(bool aOwnsObjects = true);
  TComponentList(const TComponentList&) = delete;
  TComponentList& operator=(const TComponentList&) = delete;
  ~TComponentList() override;

  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // Index errors raise EListError.
  TComponent* Items(Integer aIndex) const;
  void SetItems(Integer aIndex, TComponent* aComponent);
  Integer Add(TComponent* aComponent);
  void Insert(Integer aIndex, TComponent* aComponent);
  Integer IndexOf(const TComponent* aComponent) const;
  // Removes the first occurrence (freeing it when owning) and answers its former index, -1 if absent.
  Integer Remove(TComponent* aComponent);
  void Delete(Integer aIndex);
  // Removes the first occurrence without freeing it.
  TComponent* Extract(TComponent* aComponent);
  void Clear();
  TComponent* First() const { return Items(0); }
  TComponent* Last() const { return Items(Count() - 1); }
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool aValue) { FOwnsObjects = aValue; }

 private:
  class TNexus;
  friend class TNexus;
  void Forget(TComponent* aComponent);
  void Unwatch(TComponent* aComponent);
  void CheckIndex(Integer aIndex, bool aAllowEnd) const;

  std::vector<TComponent*> FItems;
  bool FOwnsObjects;
  TNexus* FNexus = nullptr;
};

}  // namespace quillary
