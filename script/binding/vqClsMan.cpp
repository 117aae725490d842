/*
 * Connects script values to the members of host objects by name. A member is first looked up as a
 * record, from the published information or from the type class registered for the object's class;
 * from that record a script value of the fitting type is created, and later reads, writes and
 * calls look the member up again. Values cross between script and host in typed buffers, with a
 * conversion chosen by source and target type. A record may own a parameter list, which the code
 * that asked for the record has to free.
 */
#include "script/binding/vqClsMan.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/kwTypes.h"
#include "platform/base/strings.h"
#include "platform/text/datetime.h"
#include "platform/text/variant.h"
#include "script/binding/vqClsValBuffer.h"

namespace quillary {

namespace {

// Clearing the pointer makes a second call on the same record harmless.
void FreeParams(TvqPropRec& aPropRec) {
  if (aPropRec.Params) {
    aPropRec.Params->Free();
    aPropRec.Params = nullptr;
  }
}

// Frees a record's parameter list when the scope ends, also on an exception.
struct TParamsGuard {
  // A reference, not a copy: the list freed is the one the record holds when the scope ends. The
  // record must therefore be declared before its guard.
  TvqPropRec& Rec;
  ~TParamsGuard() { FreeParams(Rec); }
};

// The record of aPropName on aClass and the type class that serves it. Records of plain members
// are kept in aCache while the class and the registry stay the same.
bool LookUpMember(TClass aClass, const String& aPropName, TvqMemberCache* aCache, TvqPropRec& aPropRec,
                  TvqRTTIClass& aRTTIClass) {
  // Read before the lookup, so an entry is stamped with the generation that its lookup started
  // from. If the registry moves on meanwhile, the next call misses the cache and looks again.
  const UInt64 generation = TvqRTTIClassRegistry::Generation();
  // The name is not part of the comparison, so one cache must serve one member name. Shared
  // between two names on the same class, it would answer the second with the first one's record.
  if (aCache && aCache->Class == aClass && aCache->Generation == generation) {
    // A failed lookup is remembered too, so a missing member costs one search per class and
    // generation.
    if (!aCache->Found) return false;
    aPropRec = aCache->Rec;
    aPropRec.Params = nullptr;
    aRTTIClass = aCache->RTTIClass;
    return true;
  }
  const bool found = TvqClassManager::GetPropRec(aClass, aPropName, aPropRec);
  aRTTIClass = TvqRTTIClassRegistry::GetRTTIClass(aClass);
  // Methods are looked up each time, because their record brings a parameter list that the call
  // fills with buffer pointers and the caller's guard then frees.
  if (aCache && (!found || aPropRec.DataType != daMethod)) {
    aCache->Class = aClass;
    aCache->Generation = generation;
    aCache->Found = found;
    aCache->Rec = aPropRec;
    // The caller frees the list of the record it received, so a pointer kept here would dangle.
    aCache->Rec.Params = nullptr;
    aCache->RTTIClass = aRTTIClass;
  }
  return found;
}

// Writes aValue as a buffer of aDataType through the type class.
template <class T>
void Put(const TvqRTTI* aRTTIClass, TObject* aObject, const String& aPropName, TvqDataType aDataType,
         T aValue) {
  TvqTypedBuffer buffer(aDataType);
  buffer.Put(aValue);
  // The type class gets a pointer into a local buffer that is gone when this function returns, so
  // it has to take the value during the call.
  aRTTIClass->SetPropValue(aObject, aPropName, buffer.Data());
}

// Text goes into the buffer's Text field instead of through Put, and PutVariant uses Var in the
// same way.
void PutText(const TvqRTTI* aRTTIClass, TObject* aObject, const String& aPropName, String aText) {
  TvqTypedBuffer buffer(daString);
  buffer.Text = std::move(aText);
  aRTTIClass->SetPropValue(aObject, aPropName, buffer.Data());
}

void PutVariant(const TvqRTTI* aRTTIClass, TObject* aObject, const String& aPropName, Variant aValue) {
  TvqTypedBuffer buffer(daVariant);
  buffer.Var = std::move(aValue);
  aRTTIClass->SetPropValue(aObject, aPropName, buffer.Data());
}

// Gives the stored integer of a Currency, which counts ten-thousandths. With the default rounding
// mode 0.03125 scales to 312.5 and gives 312, while 0.09375 scales to 937.5 and gives 938.
Int64 ToCurrencyRaw(Double aValue) {
  // Halves to even, in 64-bit floating point; beyond the range of Currency the write is refused.
  Double scaled = std::nearbyint(aValue * 10000.0);
  // Written as a negated range so that NaN, which fails both comparisons, is refused as well. The
  // upper bound is 2^63 and is excluded because Int64 ends one below it; the lower bound, -2^63,
  // still fits.
  if (!(scaled >= -9.2233720368547758e18 && scaled < 9.2233720368547758e18))
    throw EOverflow(u"Floating point overflow");
  return static_cast<Int64>(scaled);
}

// A float source into a float, date, currency or variant target; other targets take nothing.
void PutFloat(Double aValue, bool aFromSingle, bool aFromDate, TvqDataType aDataType, TObject* aObject,
              const String& aPropName, const TvqRTTI* aRTTIClass) {
  switch (aDataType) {
    case daSingle:
      Put(aRTTIClass, aObject, aPropName, aDataType, static_cast<Single>(aValue));
      break;
    case daDouble:
      Put(aRTTIClass, aObject, aPropName, aDataType, aValue);
      break;
    case daExtended:
      // A date-time has no Extended cell; the Double column takes it.
      if (!aFromDate) Put(aRTTIClass, aObject, aPropName, aDataType, static_cast<Extended>(aValue));
      break;
    case daCurrency:
      Put(aRTTIClass, aObject, aPropName, aDataType, ToCurrencyRaw(aValue));
      break;
    case daDateTime:
    case daDate:
    case daTime:
      Put(aRTTIClass, aObject, aPropName, aDataType, aValue);
      break;
    case daString:
      // Text is written for a date source; a plain number leaves a text member as it was.
      if (aFromDate) PutText(aRTTIClass, aObject, aPropName, DateTimeToStr(aValue));
      break;
    case daVariant:
      PutVariant(aRTTIClass, aObject, aPropName, aFromDate ? Variant::FromDate(aValue) : Variant(aValue));
      break;
    // Integer, enum, Int64, Boolean, Char and class targets end here: the member keeps its value
    // and no error is raised.
    default:
      break;
  }
  (void)aFromSingle;
}

// A constructor call can come without an instance, so its class is taken from the call value
// itself. For other values a nil object gives no type class, and the caller gives up.
TvqRTTIClass RTTIFor(TObject* aObject, TvqValue* aValue) {
  if (Is<TvqConstructor>(aValue))
    return TvqRTTIClassRegistry::GetRTTIClass(static_cast<TvqConstructor*>(aValue)->ClassRef());
  return aObject ? TvqRTTIClassRegistry::GetRTTIClass(&aObject->ClassType()) : nullptr;
}

}  // namespace

// Lookups

bool TvqClassManager::IsValidEvent(TClass aClass, const String& aEventName) {
  // The names are collected afresh for each question and compared without regard to case.
  TOwned<TvqPropList> list(NewObject<TvqPropList>());
  GetEventList(aClass, list.get());
  for (Integer i = 0; i < list->Count(); ++i)
    if (SameText(list->Strings(i), aEventName)) return true;
  return false;
}

bool TvqClassManager::IsValidProp(TClass aClass, const String& aPropName) {
  TOwned<TvqPropList> list(NewObject<TvqPropList>());
  GetPropList(aClass, list.get());
  for (Integer i = 0; i < list->Count(); ++i)
    if (SameText(list->Strings(i), aPropName)) return true;
  return false;
}

void TvqClassManager::GetPropList(TClass aClass, TvqPropList* aPropList) {
  // A class without a registered type class adds nothing; the list is left as the caller passed
  // it, not cleared.
  if (TvqRTTIClass rtti = TvqRTTIClassRegistry::GetRTTIClass(aClass)) rtti->GetPropList(aClass, aPropList);
}

void TvqClassManager::GetEventList(TClass aClass, TvqPropList* aPropList) {
  if (TvqRTTIClass rtti = TvqRTTIClassRegistry::GetRTTIClass(aClass)) rtti->GetEventList(aClass, aPropList);
}

bool TvqClassManager::GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) {
  if (!aClass) return false;
  TvqPropRec published;
  // Published information is asked first and wins over the registered type class. A published
  // record of type daUnknown does not count as an answer, so the type class may still describe
  // that member.
  bool found = TvqRTTI::Class()->GetPropRec(aClass, aPropName, published);
  if (found && published.DataType != daUnknown) {
    aPropRec = published;
    return true;
  }
  // The rejected record may hold a parameter list, and nobody else would free it.
  FreeParams(published);
  TvqRTTIClass rtti = TvqRTTIClassRegistry::GetRTTIClass(aClass);
  if (!rtti) return false;
  // Filled separately from aPropRec, so a failed lookup leaves the caller's record untouched. On
  // success the parameter list passes to the caller along with the record.
  TvqPropRec answer;
  if (!rtti->GetPropRec(aClass, aPropName, answer)) {
    FreeParams(answer);
    return false;
  }
  aPropRec = answer;
  return true;
}

bool TvqClassManager::GetPropAccessValue(TClass aClass, const String& aPropName, TOwned<TvqValue>& aValue) {
  aValue.reset();
  if (!aClass) return false;
  TvqPropRec rec;
  if (!GetPropRec(aClass, aPropName, rec)) return false;
  // The list is freed on return, so the value made below must not keep it. A call value remembers
  // parameter indexes instead, and CallMethod applies them to the list of a new lookup.
  TParamsGuard guard{rec};
  bool made = rec.DataType == daMethod ? CreateMethodValueFromPropRec(rec, aValue)
                                       : CreateValueFromPropRec(rec, aValue);
  if (!made || !aValue) return false;
  // CreateMethodValueFromPropRec does not set this flag on the call value, so it is set here for
  // both kinds of member.
  aValue->SetIsReadOnly(rec.IsReadOnly);
  aValue->SetIsPublished(rec.IsPublished);
  return true;
}

// Reads and writes

bool TvqClassManager::GetPropValue(TObject* aObject, const String& aPropName, TvqValue* aValue,
                                   TvqMemberCache* aCache) {
  if (!aValue) return false;
  aObject = vqCheckedObject(aObject, aPropName);
  // For a constructor the class to search is the one the call names, whatever object was passed.
  TClass cls = Is<TvqConstructor>(aValue) ? static_cast<TvqConstructor*>(aValue)->ClassRef()
                                          : (aObject ? &aObject->ClassType() : nullptr);
  if (!cls) return false;
  TvqPropRec rec;
  TvqRTTIClass rtti = nullptr;
  if (!LookUpMember(cls, aPropName, aCache, rec, rtti)) return false;
  TParamsGuard guard{rec};
  if (rec.DataType == daMethod) return CallMethod(rec, aObject, aValue, true);
  // A plain member needs an instance to read from. The check follows the method branch because a
  // constructor call may have none.
  if (!rtti || !aObject) return false;
  if (!vqHoldsNativeType(vqDataTypeOfValue(aValue))) return false;
  // The buffer has the record's type, which the type class writes; the value converts from it.
  TvqTypedBuffer buffer(rec.DataType == daObject ? daClass : rec.DataType);
  if (!buffer.Usable()) return false;
  rtti->GetPropValue(aObject, aPropName, buffer.Data());
  vqSetValueFromBuffer(aValue, buffer);
  return true;
}

// True means that the member was found and the source type is one handled here, not that the
// member changed: combinations without a conversion, such as Integer into text, write nothing and
// still answer True.
bool TvqClassManager::SetPropValue(TObject* aObject, const String& aPropName, TvqValue* aValue,
                                   TvqMemberCache* aCache) {
  if (!aValue) return false;
  aObject = vqCheckedObject(aObject, aPropName);
  if (!aObject) return false;
  TvqPropRec rec;
  TvqRTTIClass rtti = nullptr;
  if (!LookUpMember(&aObject->ClassType(), aPropName, aCache, rec, rtti)) return false;
  TParamsGuard guard{rec};
  if (rec.DataType == daMethod) {
    CallMethod(rec, aObject, aValue, false);
    return true;
  }
  if (!rtti) return false;
  const TvqDataType target = rec.DataType;
  // The conversion is chosen in two steps: the source type here, the target type inside the
  // SetCompatible method. The casts rely on vqDataTypeOfValue naming the value's actual class.
  switch (vqDataTypeOfValue(aValue)) {
    case daInteger:
      SetCompatiblePropValueFromInteger(static_cast<TvqIntegerValue*>(aValue)->Value(), target, aObject,
                                        aPropName, rtti);
      break;
    case daEnum:
      // An enum travels as its ordinal and so shares the Integer conversions.
      SetCompatiblePropValueFromInteger(static_cast<TvqEnumValue*>(aValue)->Ord(), target, aObject, aPropName,
                                        rtti);
      break;
    case daInt64:
      SetCompatiblePropValueFromInt64(static_cast<TvqInt64Value*>(aValue)->Value(), target, aObject,
                                      aPropName, rtti);
      break;
    case daSingle:
      SetCompatiblePropValueFromSingle(static_cast<TvqSingleValue*>(aValue)->Value(), target, aObject,
                                       aPropName, rtti);
      break;
    case daDouble:
      SetCompatiblePropValueFromDouble(static_cast<TvqDoubleValue*>(aValue)->Value(), target, aObject,
                                       aPropName, rtti);
      break;
    case daExtended:
      SetCompatiblePropValueFromExtended(static_cast<TvqExtendedValue*>(aValue)->Value(), target, aObject,
                                         aPropName, rtti);
      break;
    case daCurrency:
      // Passes the scaled integer, not the amount, so a Currency target receives it without
      // rounding.
      SetCompatiblePropValueFromCurrency(static_cast<TvqCurrencyValue*>(aValue)->Value().Value, target,
                                         aObject, aPropName, rtti);
      break;
    case daDateTime:
    case daDate:
    case daTime: {
      // The three date and time types are brought to one Double through a buffer, which saves a
      // separate cast for each value class.
      TvqTypedBuffer source(vqDataTypeOfValue(aValue));
      vqGetBufferFromValue(aValue, source);
      SetCompatiblePropValueFromDateTime(source.Get<Double>(), target, aObject, aPropName, rtti);
      break;
    }
    case daBoolean:
      SetCompatiblePropValueFromBoolean(static_cast<TvqBooleanValue*>(aValue)->Value(), target, aObject,
                                        aPropName, rtti);
      break;
    case daVariant:
      SetCompatiblePropValueFromVariant(static_cast<TvqVariantValue*>(aValue)->Value(), target, aObject,
                                        aPropName, rtti);
      break;
    case daChar: {
      Char c = static_cast<TvqCharValue*>(aValue)->Value();
      if (target == daChar)
        Put(rtti, aObject, aPropName, daChar, c);
      else
        rtti->SetPropValueFromString(aObject, aPropName, String(1, c));
      break;
    }
    case daString:
      // A text member takes the text as it is. Converting through the type class's own record
      // instead would let a type class that declares the name differently override a published
      // text member, which reads and every other write do not allow.
      if (target == daString)
        PutText(rtti, aObject, aPropName, static_cast<TvqStringValue*>(aValue)->Value());
      else
        rtti->SetPropValueFromString(aObject, aPropName, static_cast<TvqStringValue*>(aValue)->Value());
      break;
    case daClass:
      // Only an object-typed member takes a reference; the type class checks the class.
      if (target == daClass || target == daObject) {
        TObject* object = vqCheckedObject(aValue->GetObjectInstance(), aPropName);
        Put(rtti, aObject, aPropName, daClass, object);
      }
      break;
    default:
      return false;
  }
  return true;
}

// Runs a method, constructor or indexed member in four steps: bind a buffer to each parameter
// record, convert the script arguments into the buffers, let the type class make the call, then
// copy var parameters and the result back. aGet False is the writing direction, where the result
// value carries the value to assign.
bool TvqClassManager::CallMethod(const TvqPropRec& aPropRec, TObject* aObject, TvqValue* aValue, bool aGet) {
  auto* call = vqCast<TvqProgramCallValue>(aValue);
  if (!call) return false;
  TvqRTTIClass rtti = RTTIFor(aObject, aValue);
  if (!rtti) return false;
  TOwned<TvqParamList> ownParams;
  TvqParamList* params = aPropRec.Params;
  // A member without parameters still hands the type class a list, an empty one, so it need not
  // test for nil.
  if (!params) {
    ownParams.reset(NewObject<TvqParamList>());
    params = ownParams.get();
  }
  // Every parameter gets a zeroed buffer of its own record's type: the host never reads or writes
  // the script values' storage directly, and a value of another type is converted on the way in.
  const Integer count = params->GetParamCount();
  // Each buffer is allocated separately, so the address stored in the parameter list stays valid
  // however the vector is handled.
  std::vector<std::unique_ptr<TvqTypedBuffer>> buffers;
  buffers.reserve(static_cast<size_t>(count));
  for (Integer i = 0; i < count; ++i) {
    TvqParamRec* p = params->GetParam(i);
    buffers.push_back(
        std::make_unique<TvqTypedBuffer>(p->DataType == daObject ? daClass : p->DataType, p->EnumTypeName));
    // A parameter type without a usable buffer gets a nil pointer.
    params->SetValuePointer(i, buffers.back()->Usable() ? buffers.back()->Data() : nullptr);
  }
  const Integer formals = call->GetParameterCount();
  for (Integer i = 0; i < formals; ++i) {
    TvqValue* value = call->GetParameterValue(i);
    // A script argument knows the record it belongs to, so the two counts may differ. For a
    // constructor with records for an owner, a class and Result there is one argument; the class
    // record keeps its zeroed buffer and Result uses the last one.
    const Integer index = call->GetParameterRecordIndex(i);
    if (index < 0 || index >= count) return false;  // the member changed since the call was built
    if (!vqConvertValueToBuffer(value, *buffers[static_cast<size_t>(index)])) call->RaiseMissingParameter();
  }
  TvqValue* result = call->GetResultValue();
  // Result is expected as the last record, hence buffers.back() here and below.
  const bool hasResult = result && count > 0;
  // On a write the new value must be in the buffer before the call; on a read the buffer stays
  // zeroed for the host to fill.
  if (hasResult && !aGet && !vqConvertValueToBuffer(result, *buffers.back())) return false;
  const bool answer = rtti->CallMethod(aObject, aPropRec.Name, params, aGet);
  // Var parameters and the result reach the script values through their setters, so variables
  // linked to them follow.
  for (Integer i = 0; i < formals; ++i) {
    const Integer index = call->GetParameterRecordIndex(i);
    // Value parameters are not copied back, so changes the host makes to its own copy do not show
    // in the script. The index was checked against count before the call.
    if (!params->GetParam(index)->IsVar) continue;
    if (TvqVariableValue* formal = call->GetParameterForIndex(i))
      vqSetValueFromBuffer(formal->GetValue(), *buffers[static_cast<size_t>(index)]);
  }
  if (hasResult && aGet) vqSetValueFromBuffer(result, *buffers.back());
  // The list may belong to the caller and outlive the buffers, so the pointers are removed before
  // the buffers are destroyed.
  for (Integer i = 0; i < count; ++i) params->SetValuePointer(i, nullptr);
  return answer;
}

// The conversion matrix

void TvqClassManager::SetCompatiblePropValueFromInteger(Integer aValue, TvqDataType aDataType,
                                                        TObject* aObject, const String& aPropName,
                                                        const TvqRTTI* aRTTIClass) {
  switch (aDataType) {
    case daInteger:
    case daEnum:
      Put(aRTTIClass, aObject, aPropName, aDataType, aValue);
      break;
    case daCurrency:
      // Widened before multiplying: 5 becomes 50000, and the largest Integer gives 21474836470000,
      // which overflows 32 bits but fits easily in Int64.
      Put(aRTTIClass, aObject, aPropName, aDataType, static_cast<Int64>(aValue) * 10000);
      break;
    case daVariant:
      PutVariant(aRTTIClass, aObject, aPropName, Variant(aValue));
      break;
    case daInt64:
      Put(aRTTIClass, aObject, aPropName, aDataType, static_cast<Int64>(aValue));
      break;
    default:
      // Single, Double, Extended and date targets take the number through PutFloat. A text target
      // is passed as daUnknown, which matches no case there, so nothing is written.
      PutFloat(aValue, false, false, aDataType == daString || aDataType == daVariant ? daUnknown : aDataType,
               aObject, aPropName, aRTTIClass);
  }
}

void TvqClassManager::SetCompatiblePropValueFromInt64(Int64 aValue, TvqDataType aDataType, TObject* aObject,
                                                      const String& aPropName, const TvqRTTI* aRTTIClass) {
  switch (aDataType) {
    case daInteger:
    case daEnum:
      // Keeps the low 32 bits instead of raising: 4294967297 becomes 1 and 4294967295 becomes -1.
      Put(aRTTIClass, aObject, aPropName, aDataType,
          static_cast<Integer>(static_cast<UInt64>(aValue) & 0xFFFFFFFFu));
      break;
    case daCurrency: {
      Int64 raw;
      // The largest whole amount that passes is 922337203685477; one more exceeds Int64 after
      // scaling and raises, leaving the member unwritten.
      if (__builtin_mul_overflow(aValue, Int64(10000), &raw)) throw EIntOverflow(u"Integer overflow");
      Put(aRTTIClass, aObject, aPropName, aDataType, raw);
      break;
    }
    case daVariant:
      PutVariant(aRTTIClass, aObject, aPropName, Variant(static_cast<long long>(aValue)));
      break;
    case daInt64:
      Put(aRTTIClass, aObject, aPropName, aDataType, aValue);
      break;
    case daString:
      break;
    default:
      // Magnitudes above 2^53 may be rounded when they become a Double.
      PutFloat(static_cast<Double>(aValue), false, false, aDataType, aObject, aPropName, aRTTIClass);
  }
}

void TvqClassManager::SetCompatiblePropValueFromSingle(Single aValue, TvqDataType aDataType, TObject* aObject,
                                                       const String& aPropName, const TvqRTTI* aRTTIClass) {
  if (aDataType == daString) return;
  // Widening a Single to Double is exact, so a Single member gets back the same number after
  // PutFloat narrows it again.
  PutFloat(aValue, true, false, aDataType, aObject, aPropName, aRTTIClass);
}

void TvqClassManager::SetCompatiblePropValueFromDouble(Double aValue, TvqDataType aDataType, TObject* aObject,
                                                       const String& aPropName, const TvqRTTI* aRTTIClass) {
  if (aDataType == daString) return;
  PutFloat(aValue, false, false, aDataType, aObject, aPropName, aRTTIClass);
}

void TvqClassManager::SetCompatiblePropValueFromExtended(Extended aValue, TvqDataType aDataType,
                                                         TObject* aObject, const String& aPropName,
                                                         const TvqRTTI* aRTTIClass) {
  // The argument narrows to Double here, so digits that a wider Extended holds beyond that
  // precision are dropped, even for an Extended member.
  SetCompatiblePropValueFromDouble(aValue, aDataType, aObject, aPropName, aRTTIClass);
}

void TvqClassManager::SetCompatiblePropValueFromCurrency(Int64 aRaw, TvqDataType aDataType, TObject* aObject,
                                                         const String& aPropName, const TvqRTTI* aRTTIClass) {
  switch (aDataType) {
    case daSingle:
      // The division is done in Single. A raw value above 16777216, which is the amount 1677.7216,
      // can already lose its last digits before it is divided.
      Put(aRTTIClass, aObject, aPropName, aDataType,
          static_cast<Single>(static_cast<Single>(aRaw) / 10000.0f));
      break;
    case daDouble:
    case daExtended:
    case daDateTime:
    case daDate:
    case daTime:
      // Raw 12345 is written as about 1.2345. A date member takes that same number as its
      // date-time value.
      Put(aRTTIClass, aObject, aPropName, aDataType, static_cast<Double>(aRaw) / 10000.0);
      break;
    case daCurrency:
      Put(aRTTIClass, aObject, aPropName, aDataType, aRaw);
      break;
    case daVariant:
      PutVariant(aRTTIClass, aObject, aPropName, Variant(Currency::FromRaw(aRaw)));
      break;
    // Integer, Int64, text, Char, Boolean and class members are left unchanged by a Currency.
    default:
      break;
  }
}

void TvqClassManager::SetCompatiblePropValueFromDateTime(TDateTime aValue, TvqDataType aDataType,
                                                         TObject* aObject, const String& aPropName,
                                                         const TvqRTTI* aRTTIClass) {
  // The date flag is what lets PutFloat write formatted text and a date variant, and what makes it
  // skip an Extended target.
  PutFloat(aValue, false, true, aDataType, aObject, aPropName, aRTTIClass);
}

void TvqClassManager::SetCompatiblePropValueFromBoolean(bool aValue, TvqDataType aDataType, TObject* aObject,
                                                        const String& aPropName, const TvqRTTI* aRTTIClass) {
  // Numeric targets receive 1 or 0, so True reaches a Currency member as raw 10000. Char and text
  // targets receive a letter or a word instead, and a variant keeps the Boolean itself.
  const Integer n = aValue ? 1 : 0;
  switch (aDataType) {
    case daInteger:
    case daEnum:
      Put(aRTTIClass, aObject, aPropName, aDataType, n);
      break;
    case daSingle:
      Put(aRTTIClass, aObject, aPropName, aDataType, static_cast<Single>(n));
      break;
    case daDouble:
    case daExtended:
    case daDateTime:
    case daDate:
    case daTime:
      Put(aRTTIClass, aObject, aPropName, aDataType, static_cast<Double>(n));
      break;
    case daCurrency:
      Put(aRTTIClass, aObject, aPropName, aDataType, static_cast<Int64>(n) * 10000);
      break;
    case daChar:
      Put(aRTTIClass, aObject, aPropName, aDataType, aValue ? Char(u'T') : Char(u'F'));
      break;
    case daString:
      PutText(aRTTIClass, aObject, aPropName, aValue ? u"True" : u"False");
      break;
    case daBoolean:
      Put(aRTTIClass, aObject, aPropName, aDataType, static_cast<Byte>(n));
      break;
    case daVariant:
      PutVariant(aRTTIClass, aObject, aPropName, Variant(aValue));
      break;
    case daInt64:
      Put(aRTTIClass, aObject, aPropName, aDataType, static_cast<Int64>(n));
      break;
    default:
      break;
  }
}

void TvqClassManager::SetCompatiblePropValueFromVariant(const Variant& aValue, TvqDataType aDataType,
                                                        TObject* aObject, const String& aPropName,
                                                        const TvqRTTI* aRTTIClass) {
  // The variant converts itself to the target type before anything is written, so a conversion
  // that raises leaves the member as it was.
  switch (aDataType) {
    case daInteger:
    case daEnum:
      Put(aRTTIClass, aObject, aPropName, aDataType, aValue.AsInteger());
      break;
    case daSingle:
      Put(aRTTIClass, aObject, aPropName, aDataType, static_cast<Single>(aValue.AsDouble()));
      break;
    case daDouble:
    case daExtended:
    case daDateTime:
    case daDate:
    case daTime:
      Put(aRTTIClass, aObject, aPropName, aDataType, aValue.AsDouble());
      break;
    case daCurrency:
      Put(aRTTIClass, aObject, aPropName, aDataType, aValue.AsCurrency().Value);
      break;
    case daChar: {
      String text = aValue.AsString();
      // A Char member takes the first character, so "Hello" gives H and an empty text gives the
      // zero character.
      Put(aRTTIClass, aObject, aPropName, aDataType, text.empty() ? Char(0) : text[0]);
      break;
    }
    case daString:
      PutText(aRTTIClass, aObject, aPropName, aValue.AsString());
      break;
    case daBoolean:
      Put(aRTTIClass, aObject, aPropName, aDataType, static_cast<Byte>(aValue.AsBoolean() ? 1 : 0));
      break;
    case daVariant:
      PutVariant(aRTTIClass, aObject, aPropName, aValue);
      break;
    case daClass: {
      // A number is a reference only when it designates a live object; anything else is nil.
      auto bits = static_cast<std::uintptr_t>(aValue.AsInt64());
      auto* object = reinterpret_cast<TObject*>(bits);
      Put(aRTTIClass, aObject, aPropName, aDataType,
          IsLiveObject(object) ? object : static_cast<TObject*>(nullptr));
      break;
    }
    case daInt64:
      Put(aRTTIClass, aObject, aPropName, aDataType, aValue.AsInt64());
      break;
    default:
      break;
  }
}

// Value creators

bool TvqClassManager::CreateValueFromPropRec(const TvqPropRec& aPropRec, TOwned<TvqValue>& aValue) {
  if (!vqDataTypeToValue(aPropRec.DataType, aValue) || !aValue) return false;
  // A class value needs the declared class and an enum value its type name; the data type alone
  // does not carry either.
  if (auto* classValue = vqCast<TvqClassValue>(aValue.get())) classValue->SetClass(aPropRec.ClassType);
  if (aValue->Kind() == vkEnum) static_cast<TvqEnumValue*>(aValue.get())->SetTypeName(aPropRec.EnumTypeName);
  aValue->SetIsReadOnly(aPropRec.IsReadOnly);
  return true;
}

// Builds a script variable for one parameter by dressing its record up as a member record, which
// lets CreateValueFromPropRec choose the value type. Whatever goes wrong, aVariable is empty on
// False.
bool TvqClassManager::CreateVariableValueFromParamRec(const TvqParamRec* aParamRec,
                                                      TOwned<TvqVariableValue>& aVariable) {
  aVariable.reset();
  if (!aParamRec) return false;
  TvqPropRec rec;
  rec.Name = aParamRec->Name;
  rec.ClassType = aParamRec->ParamClassType;
  rec.EnumTypeName = aParamRec->EnumTypeName;
  rec.DataType = aParamRec->DataType;
  // A parameter that is not var is read-only to the script, both in the inner value and in the
  // variable around it.
  rec.IsReadOnly = !aParamRec->IsVar;
  TOwned<TvqValue> value;
  if (!CreateValueFromPropRec(rec, value)) return false;
  // The variable takes over the released value, so there is a single owner from here on.
  aVariable.reset(TvqVariableValue::CreateValue(aParamRec->Name, value.release()));
  aVariable->SetIsReadOnly(!aParamRec->IsVar);
  return true;
}

bool TvqClassManager::CreateMethodValueFromPropRec(const TvqPropRec& aPropRec, TOwned<TvqValue>& aValue) {
  aValue.reset();
  if (aPropRec.DataType != daMethod) return false;
  TvqParamList* params = aPropRec.Params;
  const Integer count = params ? params->GetParamCount() : 0;
  const bool hasResult = params && params->IndexOf(u"Result") >= 0;
  TOwned<TvqProgramCallValue> call;
  // The order matters where flags overlap: a constructor also has a Result and would otherwise
  // become a function call, and an indexed member with a Result must still be built as an access
  // specifier.
  if (aPropRec.IsConstructor)
    call.reset(NewObject<TvqConstructor>(aPropRec.ClassType));
  else if (aPropRec.IsAccessSpecifier)
    call.reset(NewObject<TvqAccessSpecifier>());
  else if (hasResult)
    call.reset(NewObject<TvqMethodFunctionCall>());
  else
    call.reset(NewObject<TvqMethodCall>());
  call->SetProgramName(aPropRec.Name);
  Integer formals = count;
  if (hasResult) {
    TOwned<TvqVariableValue> result;
    if (CreateVariableValueFromParamRec(params->GetParam(params->IndexOf(u"Result")), result))
      call->SetResultValue(result.release());
    // Result, and before it a constructor's class parameter, stand at the end of the list and are
    // not script arguments. Three records thus leave one argument for a constructor and two for a
    // function.
    formals = count - (aPropRec.IsConstructor ? 2 : 1);
  }
  for (Integer i = 0; i < formals; ++i) {
    // A parameter that no script value can hold makes the member unusable: skipping it would bind
    // every later argument to the wrong parameter.
    TOwned<TvqVariableValue> formal;
    if (!CreateVariableValueFromParamRec(params->GetParam(i), formal)) return false;
    // The index is stored with the argument so that CallMethod can find its record in the list of
    // a later lookup.
    call->AddParameter(formal.release(), i);
  }
  aValue.reset(call.release());
  return true;
}

// Texts for the code editor

namespace {

// Changes the first opening and the first closing parenthesis, so "Items(Index: Integer)" becomes
// "Items[Index: Integer]". Text without parentheses comes back unchanged.
String Bracketed(String aText) {
  size_t open = aText.find(u'(');
  if (open != String::npos) aText[open] = u'[';
  size_t close = aText.find(u')');
  if (close != String::npos) aText[close] = u']';
  return aText;
}

// Removes the class parameter by position, second from the end, so Result must still be in the
// list. Lists of one or no parameters stay as they are.
void RemoveClassParameter(TvqParamList* aParams) {
  const Integer count = aParams->GetParamCount();
  if (count > 1) aParams->RemoveParam(aParams->GetParam(count - 2)->Name);
}

}  // namespace

String TvqClassManager::GetEditorTextForMethod(TClass aClass, const String& aPropName) {
  TvqPropRec rec;
  if (!GetPropRec(aClass, aPropName, rec)) return String();
  TParamsGuard guard{rec};
  String text = rec.Name;
  if (rec.Params) {
    // The list may be altered freely because it belongs to this lookup and is freed by the guard.
    if (rec.IsConstructor) RemoveClassParameter(rec.Params);
    text += rec.Params->GetEditorText();
  }
  return rec.IsAccessSpecifier ? Bracketed(text) : text;
}

String TvqClassManager::GetMethodSignature(TClass aClass, const String& aPropName) {
  TvqPropRec rec;
  if (!GetPropRec(aClass, aPropName, rec)) return String();
  TParamsGuard guard{rec};
  if (rec.IsAccessSpecifier)
    return Bracketed(rec.Name + (rec.Params ? rec.Params->GetSignatureText() : String()));
  if (rec.IsConstructor) {
    String text = u"constructor " + rec.Name;
    if (rec.Params) {
      // Must come before Result is removed. From owner, class and Result this leaves owner and
      // Result, then owner alone; in the opposite order the position would fall on the owner.
      RemoveClassParameter(rec.Params);
      rec.Params->RemoveParam(u"Result");
      text += rec.Params->GetSignatureText();
    }
    return text;
  }
  const Integer count = rec.Params ? rec.Params->GetParamCount() : 0;
  // A function is recognised by a last parameter named Result; anything else is shown as a
  // procedure.
  const bool function = count > 0 && SameText(rec.Params->GetParam(count - 1)->Name, u"Result");
  String text = (function ? u"function " : u"procedure ") + rec.Name;
  if (rec.Params) text += rec.Params->GetSignatureText();
  return text;
}

// Call values

TvqMethodCall::TvqMethodCall() {
  // A new call has no parameters yet, so it starts without parentheses; ChildListChanged adds
  // them.
  SetProgramType(ttProcedure);
  SetStartToken({});
  SetEndToken({});
}

void TvqMethodCall::ChildListChanged() {
  TvqProgramCallValue::ChildListChanged();
  // Follows the parameter count in both directions: parentheses are expected while there are
  // parameters and dropped again when the last one goes.
  const bool any = GetParameterCount() > 0;
  SetStartToken(any ? TvqTokens{ttLParen} : TvqTokens{});
  SetEndToken(any ? TvqTokens{ttRParen} : TvqTokens{});
}

// Differs from TvqMethodCall in its program type, so it counts as a function; the parentheses
// follow the same rule.
TvqMethodFunctionCall::TvqMethodFunctionCall() {
  SetProgramType(ttFunction);
  SetStartToken({});
  SetEndToken({});
}

void TvqMethodFunctionCall::ChildListChanged() {
  TvqProgramCallValue::ChildListChanged();
  const bool any = GetParameterCount() > 0;
  SetStartToken(any ? TvqTokens{ttLParen} : TvqTokens{});
  SetEndToken(any ? TvqTokens{ttRParen} : TvqTokens{});
}

TvqAccessSpecifier::TvqAccessSpecifier() {
  SetProgramType(ttFunction);
  // Brackets are set as the default tokens, since an indexed member takes its arguments between
  // them, and there is no ChildListChanged here to adjust them by count.
  FDefaultStartToken = TvqTokens{ttLBracket};
  FDefaultEndToken = TvqTokens{ttRBracket};
}

// The class is kept because a constructor call may have no object to take it from; GetPropValue
// and RTTIFor read it back through ClassRef.
TvqConstructor::TvqConstructor(TClass aClass) : FClassRef(aClass) {}

}  // namespace quillary
