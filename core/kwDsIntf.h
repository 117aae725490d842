// kwDsIntf: the contracts that the host designer implements (the form designer, the per-object
// component designer, the help provider), the designer's selection list and the registration list
// that tells its subscribers when it changes.
#pragma once

#include "platform/base/interface.h"
#include "platform/base/method.h"
#include "platform/base/object.h"
#include "platform/classes/component.h"
#include "platform/classes/lists.h"
#include "platform/classes/published.h"
#include "platform/classes/stringlist.h"

namespace quillary {

class TkwFormDesigner;

using TGetStrProc = Method<void(const String& S)>;

// The designer of one form. The designer registers a concrete class; every operation that the
// concrete class does not implement raises EAbstractError when called.
class TkwFormDesigner : public TObject {
  QUILLARY_CLASS(TkwFormDesigner, TObject)
 public:
  // aIDesigner is the host's own designer interface; it is not used here.
  explicit TkwFormDesigner(IInterface* aIDesigner = nullptr) {}
  // An instance of a registered class (TkwFormDesigner or a descendant).
  static TkwFormDesigner* Create(const MetaClass* aClass, IInterface* aIDesigner);

  virtual bool GetActive();
  bool Active() { return GetActive(); }
  virtual void SetDesigner(IInterface* aIDesigner) {}
  virtual TComponent* CreateComponent(TComponentClass ComponentClass, TComponent* Parent, Integer Left,
                                      Integer Top, Integer Width, Integer Height);
  // Calls Proc with the name of every component of the designed form of class aClass (or a
  // descendant).
  virtual void GetComponentNames(TComponentClass aClass, TGetStrProc Proc);
  virtual bool MethodExists(const String& Name);
  virtual void Modified();
  virtual void Revert(TPersistent* Instance, PPropInfo PropInfo);
  virtual bool GetMethodAddress(TComponent* aComponent, const String& aMethodName, Pointer& aAddress);
  virtual TComponent* GetComponent(const String& Name);
  // aTypeData describes the method type of the event the method is made for.
  virtual TMethod CreateMethod(const String& Name, PTypeInfo aTypeData);
  virtual void GetMethods(PTypeInfo aTypeData, TGetStrProc Proc);
  virtual String UniqueName(const String& BaseName);

 protected:
  ~TkwFormDesigner() override = default;
};

using TkwFormDesignerClass = const MetaClass*;

// The process-wide form-designer class; nil until the designer registers one.
void kwRegisterFormDesignerClass(TkwFormDesignerClass aClass);
TkwFormDesignerClass kwGetFormDesignerClass();

// The designer side of one designed object. The host designer's implementation has further
// operations of its own; these are the two that the runtime calls.
class IkwComponentDesigner : public IInterface {
 public:
  static constexpr TGUID IID{0x12B95595, 0x82D7, 0x4C55, {0xBD, 0xD9, 0x31, 0xCD, 0x86, 0xA9, 0x12, 0xD3}};
  // A child of the designed object changed one of its properties.
  virtual void ChildPropertyChanged() = 0;
  virtual TkwFormDesigner* GetFormDesignerObject() = 0;

 protected:
  ~IkwComponentDesigner() = default;
};

class IkwHelp2 : public IInterface {
 public:
  static constexpr TGUID IID{0x2F9242BC, 0xBF84, 0x4FBA, {0x8A, 0x2F, 0x31, 0xE3, 0x84, 0x20, 0x36, 0xE4}};
  // Shows the help topic for aKeyword.
  virtual void ShowTopicHelp(const String& aKeyword) = 0;

 protected:
  ~IkwHelp2() = default;
};

// The help provider of the process: one instance of the registered class, made on first use and
// kept until the unit shuts down.
class TkwHelp2Manager {
 public:
  static void RegisterIHelp2(TClass aClass);
  // nil when no class is registered; raises EIntfCastError when the registered class does not
  // implement IkwHelp2.
  static IkwHelp2* IHelp2();
  // Lets the provider go (the unit's shut-down).
  static void ReleaseIHelp2();
};

class TkwHelp2 {
 public:
  // Does nothing when no help provider is registered.
  static void DisplayTopicFromKeyword(const String& aKeyWord);
};

class TkwDesignerSelectionList : public TList {
  QUILLARY_CLASS(TkwDesignerSelectionList, TList)
 public:
  TPersistent* GetComponent(Integer aIndex) const { return static_cast<TPersistent*>(Items(aIndex)); }
};

using TkwSetSelectionEvent = Method<void(TkwDesignerSelectionList* Components)>;

class TkwRegListSubscriber : public TObject {
  QUILLARY_CLASS(TkwRegListSubscriber, TObject)
 public:
  TkwRegListSubscriber() = default;
  ~TkwRegListSubscriber() override = default;

  virtual void RegisterListChanged();
  TNotifyEvent OnListChanged() const { return FOnListChanged; }
  void SetOnListChanged(TNotifyEvent aValue) { FOnListChanged = aValue; }

 private:
  TNotifyEvent FOnListChanged;
};

// A registration list that tells its subscribers after every AddObject and Delete. Subscribers are
// not owned; one that is freed must leave the list first.
class TkwRegList : public TStringList {
  QUILLARY_CLASS(TkwRegList, TStringList)
 public:
  TkwRegList() = default;
  ~TkwRegList() override = default;

  // The same subscriber may be added twice; it is still told once per change.
  void AddNotify(TkwRegListSubscriber* aRegListSubscriber);
  void RemoveNotify(TkwRegListSubscriber* aRegListSubscriber);
  Integer NotifyCount() const { return FNotifyList ? FNotifyList->Count() : 0; }

  Integer AddObject(const String& S, TObject* aObject) override;
  void Delete(Integer aIndex) override;

 protected:
  void RegChanged();

 private:
  TOwned<TList> FNotifyList;
};

void InitializeKwDsIntf();
void FinalizeKwDsIntf();

}  // namespace quillary
