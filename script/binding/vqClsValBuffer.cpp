/*
 * Moves one value at a time between a script value object and a typed buffer, in both directions.
 * Each data type is first reduced to a storage form. When value and buffer share a form, the
 * content is copied through the value's own typed getter or setter; otherwise an intermediate
 * value of the buffer's type is created and SetValue converts between the two. The buffer's tag
 * decides how its bytes are read. Null values, types without a storage form and refused
 * conversions end in a False result.
 */
#include "script/binding/vqClsValBuffer.h"

#include "script/binding/vqClsVal.h"

namespace quillary {

namespace {

// The storage form of a data type: types of one form read and write the same bytes.
enum TStorage {
  stNone,
  stInt32,
  stInt64,
  stSingle,
  stDouble,
  stCurrency,
  stChar,
  stString,
  stBoolean,
  stVariant,
  stObject
};

// daExtended falls under stDouble because the buffer carries it as a Double, like the date and
// time types. A type that is not listed, such as daMethod, has no form and cannot travel through a
// buffer.
TStorage StorageOf(TvqDataType aDataType) {
  switch (aDataType) {
    case daInteger:
    case daEnum:
      return stInt32;
    case daInt64:
      return stInt64;
    case daSingle:
      return stSingle;
    case daDouble:
    case daExtended:
    case daDateTime:
    case daDate:
    case daTime:
      return stDouble;
    case daCurrency:
      return stCurrency;
    case daChar:
      return stChar;
    case daString:
      return stString;
    case daBoolean:
      return stBoolean;
    case daVariant:
      return stVariant;
    case daClass:
    case daObject:
      return stObject;
    default:
      return stNone;
  }
}

}  // namespace

bool vqHoldsNativeType(TvqDataType aDataType) {
  return StorageOf(aDataType) != stNone;
}

bool vqSharesStorage(TvqDataType a, TvqDataType b) {
  // The first test keeps two types without a form from passing as equal, since both would give
  // stNone.
  return StorageOf(a) != stNone && StorageOf(a) == StorageOf(b);
}

bool vqSetValueFromBuffer(TvqValue* aValue, const TvqTypedBuffer& aBuffer) {
  if (!aValue) return false;
  const TvqDataType type = vqDataTypeOfValue(aValue);
  if (!vqSharesStorage(type, aBuffer.Tag)) {
    // Another type: a value of the buffer's type is assigned, converting by the value protocol.
    TOwned<TvqValue> source;
    // The nested call relies on the new value's type sharing the tag's form, so that it goes
    // straight to the switch below.
    if (!vqDataTypeToValue(aBuffer.Tag, source) || !source || !vqSetValueFromBuffer(source.get(), aBuffer))
      return false;
    return aValue->SetValue(source.get());
  }
  // The switch is on the value's type and not on the tag: a daDate value may be served by a
  // daDateTime buffer, and the cast must fit the value's class.
  switch (type) {
    case daInteger:
      static_cast<TvqIntegerValue*>(aValue)->SetIntegerValue(aBuffer.Get<Integer>());
      break;
    case daEnum:
      static_cast<TvqEnumValue*>(aValue)->SetOrdValue(aBuffer.Get<Integer>());
      break;
    case daInt64:
      static_cast<TvqInt64Value*>(aValue)->SetInt64Value(aBuffer.Get<Int64>());
      break;
    case daSingle:
      static_cast<TvqSingleValue*>(aValue)->SetSingleValue(aBuffer.Get<Single>());
      break;
    case daDouble:
      static_cast<TvqDoubleValue*>(aValue)->SetDoubleValue(aBuffer.Get<Double>());
      break;
    case daExtended:
      static_cast<TvqExtendedValue*>(aValue)->SetExtendedValue(aBuffer.Get<Double>());
      break;
    case daDateTime:
      static_cast<TvqDateTimeValue*>(aValue)->SetDateTimeValue(aBuffer.Get<Double>());
      break;
    case daDate:
      static_cast<TvqDateValue*>(aValue)->SetDateValue(aBuffer.Get<Double>());
      break;
    case daTime:
      static_cast<TvqTimeValue*>(aValue)->SetTimeValue(aBuffer.Get<Double>());
      break;
    case daCurrency:
      // The buffer carries the raw Int64 of the currency, the same number that the reverse
      // direction stores, so no floating-point step comes between.
      static_cast<TvqCurrencyValue*>(aValue)->SetCurrencyValue(Currency::FromRaw(aBuffer.Get<Int64>()));
      break;
    case daChar:
      static_cast<TvqCharValue*>(aValue)->SetCharValue(aBuffer.Get<Char>());
      break;
    case daString:
      static_cast<TvqStringValue*>(aValue)->SetStringValue(aBuffer.Text);
      break;
    case daBoolean:
      static_cast<TvqBooleanValue*>(aValue)->SetBooleanValue(aBuffer.Get<Byte>() != 0);
      break;
    case daVariant:
      static_cast<TvqVariantValue*>(aValue)->SetVariantValue(aBuffer.Var);
      break;
    case daClass: {
      // The data type alone does not prove that the value can take an object, so the cast is
      // checked and a failure refuses the buffer.
      auto* resolver = vqCast<TvqObjectResolver>(aValue);
      if (!resolver) return false;
      resolver->TakeObject(aBuffer.Get<TObject*>());
      break;
    }
    default:
      return false;
  }
  return true;
}

bool vqGetBufferFromValue(TvqValue* aValue, TvqTypedBuffer& aBuffer) {
  if (!aValue) return false;
  const TvqDataType type = vqDataTypeOfValue(aValue);
  // Nothing is converted here, and a refusal leaves the buffer as it was.
  if (!vqSharesStorage(type, aBuffer.Tag)) return false;
  switch (type) {
    case daInteger:
      aBuffer.Put(static_cast<TvqIntegerValue*>(aValue)->Value());
      break;
    case daEnum:
      aBuffer.Put(static_cast<TvqEnumValue*>(aValue)->Ord());
      break;
    case daInt64:
      aBuffer.Put(static_cast<TvqInt64Value*>(aValue)->Value());
      break;
    case daSingle:
      aBuffer.Put(static_cast<TvqSingleValue*>(aValue)->Value());
      break;
    case daDouble:
      aBuffer.Put(static_cast<TvqDoubleValue*>(aValue)->Value());
      break;
    case daExtended:
      // Put copies as many bytes as its argument's type has; the cast gives the content the width
      // that Get<Double> reads.
      aBuffer.Put(static_cast<Double>(static_cast<TvqExtendedValue*>(aValue)->Value()));
      break;
    case daDateTime:
      aBuffer.Put(static_cast<Double>(static_cast<TvqDateTimeValue*>(aValue)->Value()));
      break;
    case daDate:
      aBuffer.Put(static_cast<Double>(static_cast<TvqDateValue*>(aValue)->Value()));
      break;
    case daTime:
      aBuffer.Put(static_cast<Double>(static_cast<TvqTimeValue*>(aValue)->Value()));
      break;
    case daCurrency:
      aBuffer.Put(static_cast<TvqCurrencyValue*>(aValue)->Value().Value);
      break;
    case daChar:
      aBuffer.Put(static_cast<TvqCharValue*>(aValue)->Value());
      break;
    case daString:
      aBuffer.Text = static_cast<TvqStringValue*>(aValue)->Value();
      break;
    case daBoolean:
      aBuffer.Put(static_cast<Byte>(static_cast<TvqBooleanValue*>(aValue)->Value() ? 1 : 0));
      break;
    case daVariant:
      aBuffer.Var = static_cast<TvqVariantValue*>(aValue)->Value();
      break;
    case daClass:
      aBuffer.Put(vqCheckedObject(aValue->GetObjectInstance(), u"parameter"));
      break;
    default:
      return false;
  }
  return true;
}

bool vqConvertValueToBuffer(TvqValue* aValue, TvqTypedBuffer& aBuffer) {
  if (!aValue) return false;
  if (vqSharesStorage(vqDataTypeOfValue(aValue), aBuffer.Tag)) return vqGetBufferFromValue(aValue, aBuffer);
  TOwned<TvqValue> target;
  // For a daString value and a daInteger buffer, target is an integer value that takes the string
  // through SetValue. If it refuses, the buffer keeps its content.
  if (!vqDataTypeToValue(aBuffer.Tag, target) || !target || !target->SetValue(aValue)) return false;
  return vqGetBufferFromValue(target.get(), aBuffer);
}

}  // namespace quillary
