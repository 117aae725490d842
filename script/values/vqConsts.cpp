// System constants: the providers, their manager and the editor's constant list.
#include "script/values/vqConsts.h"

#include <atomic>
#include <mutex>

#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/graphics/colors.h"
#include "script/compiler/vqClassNames.h"
#include "script/values/vqValue.h"

namespace quillary {

namespace {

// Atomic because vqRegisterNilValueMaker and vqNilValueMaker reach it without taking gLock.
std::atomic<TvqNilValueMaker> gNilValueMaker{nullptr};

}  // namespace

void vqRegisterNilValueMaker(TvqNilValueMaker aMaker) {
  gNilValueMaker = aMaker;
}

TvqNilValueMaker vqNilValueMaker() {
  return gNilValueMaker;
}

// ---------------------------------------------------------------------------------------------
// Providers

bool TvqConstantTypeInfo_Colors::GetColorValue(const String& aName, Integer& aColor) {
  // The platform's table is asked first, so the two names below are compared only when it does not
  // know the name.
  if (IdentToColor(aName, aColor)) return true;
  if (AnsiSameText(aName, u"clDkGray")) {
    aColor = 8421504;
    return true;
  }
  if (AnsiSameText(aName, u"clLtGray")) {
    aColor = 12632256;
    return true;
  }
  return false;
}

bool TvqConstantTypeInfo_Colors::GetConstantValue(const String& aName, TOwned<TvqValue>& aValue) {
  Integer color = 0;
  if (!GetColorValue(aName, color)) return false;
  aValue.reset(TvqIntegerValue::CreateValue(color));
  return true;
}

void TvqConstantTypeInfo_Colors::AddColorsCallback(const String& aName) {
  // The shown text is the name without its two-letter prefix: clRed is listed as Red. The min
  // keeps substr from raising out_of_range on a name shorter than two characters, which gets an
  // empty text instead.
  FLangInfoList->AddLangInfo(vqlkConst, u"Colors", aName,
                             aName.substr(std::min<std::size_t>(2, aName.size())), aName);
}

// GetColorValues passes its callback only a name, so the target list is parked in FLangInfoList
// while it runs. The member is cleared on the normal and the exception path, or it would go on
// pointing at a list that may since have been freed. Two calls on one provider must not overlap;
// TvqConstantInfoList::Initialize holds gLock around its calls.
void TvqConstantTypeInfo_Colors::AddLangInfo(TvqLangInfoList* aLangInfoList) {
  FLangInfoList = aLangInfoList;
  try {
    GetColorValues([this](const String& aName) { AddColorsCallback(aName); });
  } catch (...) {
    FLangInfoList = nullptr;
    throw;
  }
  FLangInfoList = nullptr;
  aLangInfoList->AddLangInfo(vqlkConst, u"Colors", u"clDkGray", u"Dark Gray", u"clDkGray");
  aLangInfoList->AddLangInfo(vqlkConst, u"Colors", u"clLtGray", u"Light Gray", u"clLtGray");
  aLangInfoList->AddLangInfo(vqlkConst, u"Colors", u"clSystemColor", u"SystemColor", u"clSystemColor");
}

bool TvqConstantTypeInfo_DeviceTypes::GetConstantValue(const String& aName, TOwned<TvqValue>& aValue) {
  // The search is by Name, ignoring case, and answers Value: DTPDF matches the row named dtPDF and
  // gives the text PDF.
  for (const TvqStringMapEntry& entry : cDeviceTypesMap) {
    if (AnsiSameText(aName, String(entry.Name))) {
      aValue.reset(TvqStringValue::CreateValue(String(entry.Value)));
      return true;
    }
  }
  return false;
}

void TvqConstantTypeInfo_DeviceTypes::AddLangInfo(TvqLangInfoList* aLangInfoList) {
  for (const TvqStringMapEntry& entry : cDeviceTypesMap)
    aLangInfoList->AddLangInfo(vqlkConst, u"DeviceTypes", String(entry.Name), String(entry.Value),
                               String(entry.Name));
}

bool TvqConstantTypeInfo_Object::GetConstantValue(const String& aName, TOwned<TvqValue>& aValue) {
  if (!AnsiSameText(aName, u"nil")) return false;
  // Copied once, so that the test and the call use the same pointer even when another thread
  // registers a maker in between. A maker that answers nil counts as not found.
  const TvqNilValueMaker maker = gNilValueMaker;
  if (!maker) return false;
  aValue.reset(maker());
  return aValue != nullptr;
}

void TvqConstantTypeInfo_Object::AddLangInfo(TvqLangInfoList* aLangInfoList) {
  aLangInfoList->AddLangInfo(vqlkConst, u"Object", u"nil", u"Empty reference", u"nil");
}

bool TvqConstantTypeInfo_Variant::GetConstantValue(const String& aName, TOwned<TvqValue>& aValue) {
  if (!AnsiSameText(aName, u"Null")) return false;
  aValue.reset(TvqVariantValue::CreateValue(Null()));
  return true;
}

void TvqConstantTypeInfo_Variant::AddLangInfo(TvqLangInfoList* aLangInfoList) {
  aLangInfoList->AddLangInfo(vqlkConst, u"Variant", u"Null", u"Unknown", u"Null");
}

// ---------------------------------------------------------------------------------------------
// The lists

TvqConstantTypeinfoClasses::TvqConstantTypeinfoClasses() {
  FValidClassType = &TvqConstantTypeInfo::StaticClass();
}

TvqConstantTypeInfoClass TvqConstantTypeinfoClasses::GetItemForIndex(Integer aIndex) const {
  return FInnerList->Items(aIndex);
}

TvqConstantTypeInfos::TvqConstantTypeInfos() {
  FInnerList->SetOwnsObjects(true);
}

Integer TvqConstantTypeInfos::Add(TvqConstantTypeInfo* aItem) {
  return FInnerList->Add(aItem);
}

void TvqConstantTypeInfos::Delete(Integer aIndex) {
  FInnerList->Delete(aIndex);
}

TvqConstantTypeInfo* TvqConstantTypeInfos::GetItems(Integer aIndex) const {
  return static_cast<TvqConstantTypeInfo*>(FInnerList->Items(aIndex));
}

Integer TvqConstantTypeInfos::Remove(TvqConstantTypeInfo* aItem) {
  return FInnerList->Remove(aItem);
}

// ---------------------------------------------------------------------------------------------
// The manager

namespace {

// Recursive because the manager's methods call each other with the lock held: GetConstantValue
// enters GetInstances, which enters GetClasses. A plain mutex would deadlock there.
std::recursive_mutex gLock;
// Once both lists exist they run in parallel: the instance at index i was made from the class at
// index i. UnRegisterClass depends on this, so a change to one list needs the same change in the
// other.
TvqConstantTypeinfoClasses* gClasses = nullptr;
TvqConstantTypeInfos* gInstances = nullptr;

TvqConstantTypeInfo* NewProvider(TvqConstantTypeInfoClass aClass) {
  return static_cast<TvqConstantTypeInfo*>(aClass->Create());
}

}  // namespace

void TvqConstantTypeManager::RegisterClass(TvqConstantTypeInfoClass aTypeInfoClass) {
  std::lock_guard lock(gLock);
  TvqConstantTypeinfoClasses* classes = GetClasses();
  if (!classes->IsValidClassType(aTypeInfoClass)) return;
  // Made before the class is listed, so a class that cannot be made is not listed either.
  TOwned<TvqConstantTypeInfo> instance(gInstances ? NewProvider(aTypeInfoClass) : nullptr);
  classes->Add(aTypeInfoClass);
  // Without an instance list there is nothing to add yet; the first GetInstances call makes an
  // instance for each class listed by then.
  if (instance) gInstances->Add(instance.release());
}

void TvqConstantTypeManager::UnRegisterClass(TvqConstantTypeInfoClass aTypeInfoClass) {
  std::lock_guard lock(gLock);
  if (!gClasses) return;
  const Integer index = gClasses->Remove(aTypeInfoClass);
  // With the four start-up providers, removing the object provider gives index 2, and deleting
  // instance 2 leaves the variant provider at 2 in both lists. A negative index, for a class that
  // was not listed, deletes nothing.
  if (gInstances && index >= 0 && index < gInstances->Count()) gInstances->Delete(index);
}

TvqConstantTypeinfoClasses* TvqConstantTypeManager::GetClasses() {
  std::lock_guard lock(gLock);
  if (!gClasses) gClasses = NewObject<TvqConstantTypeinfoClasses>();
  return gClasses;
}

TvqConstantTypeInfos* TvqConstantTypeManager::GetInstances() {
  std::lock_guard lock(gLock);
  if (!gInstances) {
    // Filled in a local owner and published only when complete. If making a provider raises, the
    // partial list is freed, gInstances stays nil and the next call starts again.
    TOwned<TvqConstantTypeInfos> instances(NewObject<TvqConstantTypeInfos>());
    TvqConstantTypeinfoClasses* classes = GetClasses();
    for (Integer i = 0; i < classes->Count(); ++i) instances->Add(NewProvider(classes->GetItemForIndex(i)));
    gInstances = instances.release();
  }
  return gInstances;
}

bool TvqConstantTypeManager::GetConstantValue(const String& aName, TOwned<TvqValue>& aValue) {
  aValue.reset();
  std::lock_guard lock(gLock);
  TvqConstantTypeInfos* instances = GetInstances();
  for (Integer i = 0; i < instances->Count(); ++i) {
    // The first provider in registration order that answers True with a value wins. Anything else
    // is cleared, so a value left by a provider that answered False never reaches the caller.
    if (instances->GetItems(i)->GetConstantValue(aName, aValue) && aValue) return true;
    aValue.reset();
  }
  return false;
}

void TvqConstantTypeManager::FreeLists() {
  std::lock_guard lock(gLock);
  // Each pointer is set to nil before its list is freed, so no global refers to a list being
  // destroyed. A later GetClasses or GetInstances call would make new lists, without the earlier
  // registrations.
  quillary::Free(std::exchange(gInstances, nullptr));
  quillary::Free(std::exchange(gClasses, nullptr));
}

bool vqIsSystemConstant(const String& aName, TOwned<TvqValue>& aValue) {
  return TvqConstantTypeManager::GetConstantValue(aName, aValue);
}

// ---------------------------------------------------------------------------------------------
// The editor's list

TvqConstantInfoList::TvqConstantInfoList() {
  Initialize();
}

void TvqConstantInfoList::Initialize() {
  // GetInstances gives up its own lock on return, so the lock is taken here for the whole walk;
  // otherwise a registration on another thread could change the list during the loop.
  std::lock_guard lock(gLock);
  TvqConstantTypeInfos* instances = TvqConstantTypeManager::GetInstances();
  for (Integer i = 0; i < instances->Count(); ++i) instances->GetItems(i)->AddLangInfo(this);
}

// ---------------------------------------------------------------------------------------------
// Unit start-up

namespace {

// Adapts the owning lookup to the raw-pointer signature of name resolution. On success the
// receiver must free aValue; when nothing is found it is nil.
bool LookUpSystemConstant(const String& aName, TvqValue*& aValue) {
  TOwned<TvqValue> value;
  const bool found = vqIsSystemConstant(aName, value);
  aValue = value.release();
  return found;
}

}  // namespace

void InitializeVqConst() {
  TvqConstantTypeManager::RegisterClass(&TvqConstantTypeInfo_Colors::StaticClass());
  TvqConstantTypeManager::RegisterClass(&TvqConstantTypeInfo_DeviceTypes::StaticClass());
  TvqConstantTypeManager::RegisterClass(&TvqConstantTypeInfo_Object::StaticClass());
  TvqConstantTypeManager::RegisterClass(&TvqConstantTypeInfo_Variant::StaticClass());
  // Made now rather than on the first lookup, which may come from a print thread.
  TvqConstantTypeManager::GetInstances();
  // Registered last, so name resolution cannot ask before the providers exist.
  vqRegisterSystemConstantLookup(LookUpSystemConstant);
}

void FinalizeVqConst() {
  // The lookup is withdrawn before the lists go, since a lookup arriving after FreeLists would
  // make them again, empty.
  vqRegisterSystemConstantLookup(nullptr);
  TvqConstantTypeManager::FreeLists();
}

}  // namespace quillary
