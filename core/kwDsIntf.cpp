/*
 * Keeps the process-wide links to the host designer, namely the form-designer class and a help
 * provider created on demand, and a string list that announces its changes. The two links have
 * separate locks, and FinalizeKwDsIntf lets go of the provider and the designer class. The base
 * form designer only defines the operations: those that need a real designer raise EAbstractError.
 */
#include "core/kwDsIntf.h"

#include <algorithm>
#include <mutex>

#include "platform/base/exceptions.h"

namespace quillary {

namespace {

// Being noreturn, it lets the methods below that have a result end without a return statement.
[[noreturn]] void Abstract() {
  throw EAbstractError(String(SysConst::SAbstractError));
}

std::mutex& FormDesignerLock() {
  static std::mutex lock;
  return lock;
}
TkwFormDesignerClass gFormDesignerClass = nullptr;

// Instance and Help are two views of one object and are set and cleared together. The lock is
// recursive because the provider's construction and release run while it is held and may call back
// on the same thread.
struct THelpState {
  std::recursive_mutex Lock;
  TClass Class = nullptr;
  TObject* Instance = nullptr;
  IkwHelp2* Help = nullptr;
};
THelpState& Help() {
  static THelpState state;
  return state;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Form designer

TkwFormDesigner* TkwFormDesigner::Create(const MetaClass* aClass, IInterface* aIDesigner) {
  if (!aClass) aClass = &StaticClass();
  // Checked before anything is created, which is what makes the static_cast below valid.
  if (!aClass->InheritsFrom(StaticClass())) RaiseInvalidCast();
  // The designer interface is the host's business; this constructor does not use it.
  (void)aIDesigner;
  return static_cast<TkwFormDesigner*>(aClass->Create());
}

bool TkwFormDesigner::GetActive() {
  Abstract();
}
TComponent* TkwFormDesigner::CreateComponent(TComponentClass, TComponent*, Integer, Integer, Integer,
                                             Integer) {
  Abstract();
}
void TkwFormDesigner::GetComponentNames(TComponentClass, TGetStrProc) {
  Abstract();
}
bool TkwFormDesigner::MethodExists(const String&) {
  Abstract();
}
void TkwFormDesigner::Modified() {
  Abstract();
}
void TkwFormDesigner::Revert(TPersistent*, PPropInfo) {
  Abstract();
}
bool TkwFormDesigner::GetMethodAddress(TComponent*, const String&, Pointer&) {
  Abstract();
}
TComponent* TkwFormDesigner::GetComponent(const String&) {
  Abstract();
}
TMethod TkwFormDesigner::CreateMethod(const String&, PTypeInfo) {
  Abstract();
}
void TkwFormDesigner::GetMethods(PTypeInfo, TGetStrProc) {
  Abstract();
}
String TkwFormDesigner::UniqueName(const String&) {
  Abstract();
}

void kwRegisterFormDesignerClass(TkwFormDesignerClass aClass) {
  std::lock_guard guard(FormDesignerLock());
  gFormDesignerClass = aClass;
}

TkwFormDesignerClass kwGetFormDesignerClass() {
  std::lock_guard guard(FormDesignerLock());
  return gFormDesignerClass;
}

// ---------------------------------------------------------------------------------------------
// Help

void TkwHelp2Manager::RegisterIHelp2(TClass aClass) {
  // Only the class is stored. A provider already made stays in use until ReleaseIHelp2, and the
  // new class counts from the next creation.
  std::lock_guard guard(Help().Lock);
  Help().Class = aClass;
}

// The returned pointer is borrowed: the manager holds the one reference taken here, and callers
// get none of their own.
IkwHelp2* TkwHelp2Manager::IHelp2() {
  THelpState& state = Help();
  std::lock_guard guard(state.Lock);
  if (state.Help || !state.Class) return state.Help;
  TObject* instance = state.Class->Create();
  auto* intf = dynamic_cast<IInterface*>(instance);
  IkwHelp2* help = Supports<IkwHelp2>(intf);
  if (!help) {
    // Nothing has been stored yet, so the failed instance is freed here and the next call tries
    // again.
    instance->Free();
    throw EIntfCastError(String(SysConst::SIntfCastError));
  }
  help->_AddRef();
  state.Instance = instance;
  state.Help = help;
  return help;
}

void TkwHelp2Manager::ReleaseIHelp2() {
  THelpState& state = Help();
  std::lock_guard guard(state.Lock);
  // The state is emptied before the release, so a call made while the provider is being destroyed
  // does not get the dying object. The class stays registered.
  IkwHelp2* help = state.Help;
  TObject* instance = state.Instance;
  state.Help = nullptr;
  state.Instance = nullptr;
  // A provider that counts its references frees itself with the last one; one that does not
  // (answers -1) is freed here.
  if (help && help->_Release() < 0) instance->Free();
}

void TkwHelp2::DisplayTopicFromKeyword(const String& aKeyWord) {
  // The manager's lock is already released when the topic is shown, so an open help window does
  // not block other threads.
  if (IkwHelp2* help = TkwHelp2Manager::IHelp2()) help->ShowTopicHelp(aKeyWord);
}

// ---------------------------------------------------------------------------------------------
// Registration list

void TkwRegListSubscriber::RegisterListChanged() {
  if (FOnListChanged) FOnListChanged(this);
}

void TkwRegList::AddNotify(TkwRegListSubscriber* aRegListSubscriber) {
  if (!FNotifyList) FNotifyList.reset(new TList());
  FNotifyList->Add(aRegListSubscriber);
}

void TkwRegList::RemoveNotify(TkwRegListSubscriber* aRegListSubscriber) {
  if (!FNotifyList) return;
  // Takes out one entry, so a subscriber added twice is still told of changes until it is removed
  // twice.
  FNotifyList->Remove(aRegListSubscriber);
  if (FNotifyList->Count() == 0) FNotifyList.reset();
}

Integer TkwRegList::AddObject(const String& S, TObject* aObject) {
  Integer index = TStringList::AddObject(S, aObject);
  // Announced after the insertion, so subscribers already find the new line.
  RegChanged();
  return index;
}

void TkwRegList::Delete(Integer aIndex) {
  TStringList::Delete(aIndex);
  RegChanged();
}

// Works from a copy because a subscriber may add or remove entries while being told. Entries A, B,
// A give the copy A, B; if A removes B, B is skipped. The list itself is tested again each time,
// since removing the last entry frees it.
void TkwRegList::RegChanged() {
  Changed();
  if (!FNotifyList) return;
  // Each subscriber once, in the order of its first entry, and only while it is still subscribed.
  std::vector<Pointer> snap;
  for (Pointer p : FNotifyList->List())
    if (std::find(snap.begin(), snap.end(), p) == snap.end()) snap.push_back(p);
  for (Pointer p : snap)
    if (FNotifyList && FNotifyList->IndexOf(p) >= 0)
      static_cast<TkwRegListSubscriber*>(p)->RegisterListChanged();
}

void InitializeKwDsIntf() {}

void FinalizeKwDsIntf() {
  TkwHelp2Manager::ReleaseIHelp2();
  kwRegisterFormDesignerClass(nullptr);
}

}  // namespace quillary
