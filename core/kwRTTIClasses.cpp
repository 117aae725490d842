/*
 * Gives scripts access to host objects by member name: listing members, describing them in
 * TvqPropRec records, reading and writing values, and calling methods. Published properties are
 * answered from the platform's type information; each type class adds hand-written members by
 * overriding the same virtual methods and passing unknown names to its ancestor, down to TvqRTTI.
 * Values travel through untyped pointers, so both sides must agree on the storage that the data
 * type implies. A lock-guarded registry maps host class names to type classes and finds the
 * nearest one for a given class. InitializeKwRTTI fills it, FinalizeKwRTTI empties it, and a
 * generation counter marks each change in between.
 */
#include "core/kwRTTIClasses.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "core/kwUtilsDates.h"
#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/base/sync.h"
#include "platform/classes/component.h"
#include "platform/text/datetime.h"
#include "platform/text/numbers.h"
#include "platform/text/variant.h"

namespace quillary {

// Indexed by the ordinal of a property's type kind, so the order must follow that enumeration.
// Kinds with no matching data type give daUnknown. PropInfoToDataType handles tkFloat before it
// looks here, because the float width needs a closer look.
const TvqDataType ctkDataTypeMap[22] = {
    daUnknown, daInteger, daChar,   daEnum,    daExtended, daString,  daUnknown, daClass,
    daUnknown, daChar,    daString, daString,  daVariant,  daUnknown, daUnknown, daUnknown,
    daInt64,   daUnknown, daString, daUnknown, daUnknown,  daUnknown,
};

// Subtracted from the filter of GetPropList only. GetPropRec does not consult it, so a property of
// such a kind is still found by name.
TTypeKinds ctkIgnoreProperties{tkUnknown, tkSet, tkArray, tkRecord, tkInterface};

namespace {

// A buffer for one value of any data type.
struct ValueBuffer {
  // Starts zeroed because an enumeration may fill only the first byte or two, while
  // GetPropValueAsString reads it back as a whole Cardinal.
  alignas(16) Byte raw[16] = {};
  String text;
  Variant variant;
  // Strings and variants are copied by assignment, which needs a live object at the address; the
  // other data types are plain bytes and share raw.
  void* For(TvqDataType aDataType) {
    if (aDataType == daString) return &text;
    if (aDataType == daVariant) return &variant;
    return raw;
  }
};

// Copies bytes instead of casting the pointer, so aBuffer need not be aligned for T. T must be a
// type that may be copied bytewise; strings and variants go through assignment instead.
template <class T>
T Read(const void* aBuffer) {
  T v;
  std::memcpy(&v, aBuffer, sizeof(T));
  return v;
}

template <class T>
void Write(void* aBuffer, T aValue) {
  std::memcpy(aBuffer, &aValue, sizeof(T));
}

// Whether parameter aIndex exists and carries values of aDataType, so that its storage may be read
// into, or written from, a buffer of that type.
bool ParamIs(const TvqParamList* aParams, Integer aIndex, TvqDataType aDataType) {
  // The count is checked first because GetParam raises on a bad index. Only the upper bound is
  // tested, so aIndex must not be negative. A true result for index 2 also proves that 0 and 1
  // exist, but says nothing about their data types.
  return aParams && aIndex < aParams->Count() && aParams->GetParam(aIndex)->DataType == aDataType;
}

// For callers that asked for a record only to learn its data type: the parameter list in it
// belongs to them. Clearing the pointer makes a second call harmless.
void FreeParams(TvqPropRec& aPropRec) {
  if (aPropRec.Params) {
    aPropRec.Params->Free();
    aPropRec.Params = nullptr;
  }
}

}  // namespace

// TvqRTTI

const TvqRTTIMetaClass& TvqRTTI::StaticClass() {
  // Allocated once and never deleted, so references and pointers to it, such as those held in the
  // registry, stay valid until the process ends.
  static const auto& meta = *new TvqRTTIMetaClass(u"TvqRTTI", &TPersistent::StaticClass(), Class());
  return meta;
}

// One shared instance stands for the type class; its address is what callers register and compare.
const TvqRTTI* TvqRTTI::Class() {
  static const TvqRTTI* instance = new TvqRTTI();
  return instance;
}

// Events are left out here and listed by GetEventList, so the two lists do not overlap.
void TvqRTTI::GetPropList(TClass aClass, TvqPropList* aPropList) const {
  GetFilteredPropList(aClass, aPropList, tkAny() - TTypeKinds{tkUnknown, tkMethod} - ctkIgnoreProperties);
}

void TvqRTTI::GetEventList(TClass aClass, TvqPropList* aPropList) const {
  GetFilteredPropList(aClass, aPropList, TTypeKinds{tkMethod});
}

void TvqRTTI::GetFilteredPropList(TClass aClass, TvqPropList* aPropList, TTypeKinds aPropFilter) const {
  if (!aClass || !aPropList) return;
  for (PPropInfo p : quillary::GetPropList(aClass, aPropFilter, true)) aPropList->AddProp(p->Name);
}

// Returns daEnum for a Boolean property; only GetPropRec refines that to daBoolean. The published
// accessors below therefore move Booleans through their daEnum branch, at the width of the ordinal
// type. A float type other than Single, Double or Currency counts as Extended, and a kind beyond
// the table is daUnknown.
TvqDataType TvqRTTI::PropInfoToDataType(PPropInfo aPropInfo) const {
  if (aPropInfo->Kind == tkFloat) {
    switch (aPropInfo->FloatType) {
      case ftSingle:
        return daSingle;
      case ftDouble:
        return daDouble;
      case ftCurr:
        return daCurrency;
      default:
        return daExtended;
    }
  }
  return aPropInfo->Kind < 22 ? ctkDataTypeMap[aPropInfo->Kind] : daUnknown;
}

// Looks only at published properties. On false the record is left as it was, so the caller must
// not read a data type from it unless it set one beforehand.
bool TvqRTTI::GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const {
  PPropInfo p = quillary::GetPropInfo(aClass, aPropName);
  if (!p) return false;
  PropToRec(p->Name, PropInfoToDataType(p), false, aPropRec);
  if (aPropRec.DataType == daClass) aPropRec.ClassType = p->PropClass;
  if (aPropRec.DataType == daEnum) {
    aPropRec.EnumTypeName = p->PropType->Name;
    // EnumTypeName keeps the name Boolean; only the data type changes, which makes the text
    // conversions use True and False.
    if (SameText(aPropRec.EnumTypeName, u"Boolean")) aPropRec.DataType = daBoolean;
  }
  // Set after PropToRec, which resets both flags.
  aPropRec.IsPublished = true;
  aPropRec.IsReadOnly = p->IsReadOnly();
  return true;
}

// End of the chain of overrides: a method name that no type class recognised arrives here and the
// call reports failure.
bool TvqRTTI::CallMethod(TObject*, const String&, TvqParamList*, bool) const {
  return false;
}

// Null means that no parameters are known for the name. ConstructorToRec replaces it with an empty
// list, and MethodToRec leaves it in the record.
TvqParamList* TvqRTTI::GetParams(const String&) const {
  return nullptr;
}

bool TvqRTTI::GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const {
  PPropInfo p = quillary::GetPropInfo(aObject, aPropName);
  return p && aValue && GetPublishedPropValue(aObject, p, aValue);
}

bool TvqRTTI::SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const {
  PPropInfo p = quillary::GetPropInfo(aObject, aPropName);
  return p && aValue && SetPublishedPropValue(aObject, p, aValue);
}

// The storage at aValue must fit the property's data type, and for daString or daVariant it must
// hold a constructed object, since the value is assigned to it. When the result is false, nothing
// has been written.
bool TvqRTTI::GetPublishedPropValue(TObject* aObject, PPropInfo aPropInfo, void* aValue) const {
  // The property must be one of the object's own class or of an ancestor.
  if (!aObject || !aPropInfo || !aValue || !aObject->InheritsFrom(aPropInfo->DeclaringClass)) return false;
  switch (PropInfoToDataType(aPropInfo)) {
    case daInteger:
      Write<Integer>(aValue, static_cast<Integer>(GetOrdProp(aObject, aPropInfo)));
      break;
    case daChar:
      Write<Char>(aValue, static_cast<Char>(GetOrdProp(aObject, aPropInfo)));
      break;
    case daBoolean:
      Write<Byte>(aValue, GetOrdProp(aObject, aPropInfo) != 0 ? 1 : 0);
      break;
    case daClass:
      Write<TObject*>(aValue, GetObjectProp(aObject, aPropInfo));
      break;
    case daSingle:
      Write<Single>(aValue, static_cast<Single>(GetFloatProp(aObject, aPropInfo)));
      break;
    case daDouble:
    case daDateTime:
    case daDate:
    case daTime:
      Write<Double>(aValue, GetFloatProp(aObject, aPropInfo));
      break;
    case daExtended:
      Write<Extended>(aValue, GetFloatProp(aObject, aPropInfo));
      break;
    case daCurrency:
      // The raw integer behind the currency value travels, not a floating-point number, so no
      // digits are lost on the way. The setter rebuilds it with FromRaw.
      Write<Int64>(aValue, GetCurrencyProp(aObject, aPropInfo).Value);
      break;
    case daString:
      *static_cast<String*>(aValue) = GetStrProp(aObject, aPropInfo);
      break;
    case daVariant:
      *static_cast<Variant*>(aValue) = GetVariantProp(aObject, aPropInfo);
      break;
    case daEnum: {
      Int64 ord = GetOrdProp(aObject, aPropInfo);
      // Writes exactly the width of the ordinal type, since a wider write would run over whatever
      // follows a one-byte variable of the caller. Signed and unsigned types can share a branch
      // because narrowing keeps the same low bits: -1 and 255 both become the byte FF.
      switch (aPropInfo->OrdType) {
        case otSByte:
        case otUByte:
          Write<Byte>(aValue, static_cast<Byte>(ord));
          break;
        case otSWord:
        case otUWord:
          Write<Word>(aValue, static_cast<Word>(ord));
          break;
        default:
          Write<Cardinal>(aValue, static_cast<Cardinal>(ord));
      }
      break;
    }
    case daInt64:
      Write<Int64>(aValue, GetInt64Prop(aObject, aPropInfo));
      break;
    default:
      return false;
  }
  return true;
}

// Expects the same storage layout that GetPublishedPropValue produces, so a value read from one
// property can be written to another of the same type.
bool TvqRTTI::SetPublishedPropValue(TObject* aObject, PPropInfo aPropInfo, const void* aValue) const {
  if (!aObject || !aPropInfo || !aValue || !aObject->InheritsFrom(aPropInfo->DeclaringClass)) return false;
  switch (PropInfoToDataType(aPropInfo)) {
    case daInteger:
      SetOrdProp(aObject, aPropInfo, Read<Integer>(aValue));
      break;
    case daChar:
      SetOrdProp(aObject, aPropInfo, Read<Char>(aValue));
      break;
    case daBoolean:
      SetOrdProp(aObject, aPropInfo, Read<Byte>(aValue));
      break;
    case daClass: {
      // An object of another class than the property's is refused, nothing changes.
      TObject* object = Read<TObject*>(aValue);
      // A null object passes this test and is assigned, which clears the property.
      if (object && aPropInfo->PropClass && !object->InheritsFrom(aPropInfo->PropClass)) return false;
      SetObjectProp(aObject, aPropInfo, object);
      break;
    }
    case daSingle:
      SetFloatProp(aObject, aPropInfo, Read<Single>(aValue));
      break;
    case daDouble:
    case daDateTime:
    case daDate:
    case daTime:
      SetFloatProp(aObject, aPropInfo, Read<Double>(aValue));
      break;
    case daExtended:
      SetFloatProp(aObject, aPropInfo, Read<Extended>(aValue));
      break;
    case daCurrency:
      SetCurrencyProp(aObject, aPropInfo, Currency::FromRaw(Read<Int64>(aValue)));
      break;
    case daString:
      SetStrProp(aObject, aPropInfo, *static_cast<const String*>(aValue));
      break;
    case daVariant:
      SetVariantProp(aObject, aPropInfo, *static_cast<const Variant*>(aValue));
      break;
    case daEnum: {
      Int64 ord;
      // Unlike in the getter, signedness matters here because the value is widened: the byte FF
      // becomes -1 for otSByte but 255 for otUByte.
      switch (aPropInfo->OrdType) {
        case otSByte:
          ord = Read<ShortInt>(aValue);
          break;
        case otUByte:
          ord = Read<Byte>(aValue);
          break;
        case otSWord:
          ord = Read<SmallInt>(aValue);
          break;
        case otUWord:
          ord = Read<Word>(aValue);
          break;
        case otSLong:
          ord = Read<Integer>(aValue);
          break;
        default:
          ord = Read<Cardinal>(aValue);
      }
      SetOrdProp(aObject, aPropInfo, ord);
      break;
    }
    case daInt64:
      SetInt64Prop(aObject, aPropInfo, Read<Int64>(aValue));
      break;
    default:
      return false;
  }
  return true;
}

// Takes the data type from the virtual GetPropRec and the value from the virtual GetPropValue, so
// members added by a derived type class are covered too. Unknown names, methods and object
// properties all give an empty string.
String TvqRTTI::GetPropValueAsString(TObject* aObject, const String& aPropName) const {
  if (!aObject) return String();
  TvqPropRec rec;
  bool known = GetPropRec(&aObject->ClassType(), aPropName, rec);
  // Only the data type is needed, but a derived GetPropRec may have built a parameter list for a
  // method name, which would leak.
  FreeParams(rec);
  if (!known) return String();
  ValueBuffer buffer;
  void* value = buffer.For(rec.DataType);
  if (rec.DataType == daEnum) {
    GetPropValue(aObject, aPropName, value);
    PPropInfo p = quillary::GetPropInfo(aObject, aPropName);
    // The ordinal was written at its own width into the zeroed buffer. On a little-endian machine
    // a one-byte ordinal 2 leaves 02 00 00 00, which reads as 2.
    return p ? GetEnumName(*p->PropType, static_cast<Integer>(Read<Cardinal>(value))) : String();
  }
  if (!GetPropValue(aObject, aPropName, value)) return String();
  switch (rec.DataType) {
    case daInteger:
      return IntToStr(Read<Integer>(value));
    case daInt64:
      return IntToStr(Read<Int64>(value));
    case daSingle:
      // The number after the format is the count of significant digits, here and in the next two
      // cases: 8, 15 and 18, rising with the width of the type.
      return FloatToStrF(Read<Single>(value), ffGeneral, 8, 0);
    case daDouble:
      return FloatToStrF(Read<Double>(value), ffGeneral, 15, 0);
    case daExtended:
      return FloatToStrF(Read<Extended>(value), ffGeneral, 18, 0);
    case daCurrency:
      return FloatToText(Currency::FromRaw(Read<Int64>(value)), ffCurrency, 15, 2, FormatSettings());
    case daChar:
      return String(1, Read<Char>(value));
    case daString:
      return buffer.text;
    case daDateTime:
      return DateTimeToStr(Read<Double>(value));
    case daDate:
      return DateToStr(Read<Double>(value));
    case daTime:
      return TimeToStr(Read<Double>(value));
    case daBoolean:
      return Read<Byte>(value) ? u"True" : u"False";
    case daVariant:
      return VarToStr(buffer.variant);
    default:
      return String();
  }
}

// Converts the text into a local buffer first and touches the object only in the final
// SetPropValue call. That call is virtual, so an override receives the same binary layout as from
// a direct caller. Unknown names, methods and object properties return false.
bool TvqRTTI::SetPropValueFromString(TObject* aObject, const String& aPropName,
                                     const String& aStringValue) const {
  if (!aObject) return false;
  TvqPropRec rec;
  // Steers an unknown name into the default branch of the switch, which returns false.
  if (!GetPropRec(&aObject->ClassType(), aPropName, rec)) rec.DataType = daUnknown;
  FreeParams(rec);
  ValueBuffer buffer;
  void* value = buffer.For(rec.DataType);
  switch (rec.DataType) {
    case daInteger:
      Write<Integer>(value, StrToInt(aStringValue));
      break;
    case daSingle:
      Write<Single>(value, static_cast<Single>(StrToFloat(aStringValue)));
      break;
    case daDouble:
      Write<Double>(value, StrToFloat(aStringValue));
      break;
    case daExtended:
      Write<Extended>(value, StrToFloat(aStringValue));
      break;
    case daCurrency:
      Write<Int64>(value, StrToCurr(aStringValue).Value);
      break;
    case daChar:
      // Only the first character counts: abc stores a, and empty text stores a space.
      Write<Char>(value, aStringValue.empty() ? u' ' : aStringValue[0]);
      break;
    case daString:
      buffer.text = aStringValue;
      break;
    case daDateTime:
      Write<Double>(value, kwStrToDateTime(aStringValue));
      break;
    case daDate:
      Write<Double>(value, kwStrToDate(aStringValue));
      break;
    case daTime:
      Write<Double>(value, StrToTime(aStringValue));
      break;
    case daBoolean:
      // The comparison is exact, so true, TRUE and 1 are all refused and the property keeps its
      // value.
      if (aStringValue == u"True")
        Write<Byte>(value, 1);
      else if (aStringValue == u"False")
        Write<Byte>(value, 0);
      else
        return false;
      break;
    case daVariant:
      buffer.variant = Variant(aStringValue);
      break;
    case daEnum: {
      PPropInfo p = quillary::GetPropInfo(aObject, aPropName);
      if (!p) return false;
      Integer ord = GetEnumValue(*p->PropType, aStringValue);
      // A negative ordinal means the name was not found in the enumeration; stopping here keeps it
      // from being stored as a large unsigned number.
      if (ord < 0) return false;
      // Written at full width although the setter reads only the width of the ordinal type. On a
      // little-endian machine the low byte comes first, so ordinal 2 reads back as 2 at one, two
      // or four bytes.
      Write<Cardinal>(value, static_cast<Cardinal>(ord));
      break;
    }
    case daInt64:
      Write<Int64>(value, StrToInt64(aStringValue));
      break;
    default:
      return false;
  }
  return SetPropValue(aObject, aPropName, value);
}

bool TvqRTTI::IsValidPropName(TObject* aObject, const String& aPropName) const {
  return aObject && IsValidPropName(&aObject->ClassType(), aPropName);
}

// Asks the virtual GetPropRec, so methods known to a derived type class count as valid names along
// with properties. The parameter list that may come with the record is freed at once.
bool TvqRTTI::IsValidPropName(TClass aClass, const String& aPropName) const {
  TvqPropRec rec;
  bool known = GetPropRec(aClass, aPropName, rec);
  FreeParams(rec);
  return known;
}

// The ancestor's name must resolve through the registry's GetClass. A name that resolves to
// nothing gives false, even if a real ancestor of aClass bears it.
bool TvqRTTI::InheritsFromClassName(TClass aClass, const String& aAncestorClassName) const {
  TClass ancestor = TvqRTTIClassRegistry::GetClass(aAncestorClassName);
  return aClass && ancestor && aClass->InheritsFrom(ancestor);
}

bool TvqRTTI::InheritsFromClassName(TObject* aObject, const String& aAncestorClassName) const {
  return aObject && InheritsFromClassName(&aObject->ClassType(), aAncestorClassName);
}

// Resets every field, so a record can be used again. The old Params pointer is overwritten without
// being freed, so the owner must free that list first. Callers set their special fields after this
// call, otherwise they would be cleared.
void TvqRTTI::PropToRec(const String& aName, TvqDataType aDataType, bool aReadOnly,
                        TvqPropRec& aPropRec) const {
  aPropRec.Name = aName;
  aPropRec.DataType = aDataType;
  aPropRec.IsReadOnly = aReadOnly;
  aPropRec.ClassType = nullptr;
  aPropRec.EnumTypeName.clear();
  aPropRec.IsPublished = false;
  aPropRec.IsConstructor = false;
  aPropRec.IsAccessSpecifier = false;
  aPropRec.EventID = -1;
  aPropRec.Params = nullptr;
}

void TvqRTTI::ClassPropToRec(const String& aName, TClass aClass, bool aReadOnly, TvqPropRec& aPropRec) const {
  PropToRec(aName, daClass, aReadOnly, aPropRec);
  aPropRec.ClassType = aClass;
}

void TvqRTTI::EnumPropToRec(const String& aName, const String& aEnumTypeName, bool aReadOnly,
                            TvqPropRec& aPropRec) const {
  PropToRec(aName, daEnum, aReadOnly, aPropRec);
  aPropRec.EnumTypeName = aEnumTypeName;
}

// A method counts as read-only. Its parameters come from the virtual GetParams, so the type class
// that knows the method supplies them; without aFetchParams, both Params and ClassType stay null.
void TvqRTTI::MethodToRec(const String& aName, bool aFetchParams, TvqPropRec& aPropRec) const {
  PropToRec(aName, daMethod, true, aPropRec);
  if (!aFetchParams) return;
  aPropRec.Params = GetParams(aName);
  if (TvqParamList* params = aPropRec.Params; params && params->Count() > 0) {
    TvqParamRec* last = params->GetParam(params->Count() - 1);
    // By convention the result is the last parameter, named Result. If it is an object, its class
    // becomes the record's ClassType; otherwise ClassType stays null.
    if (SameText(last->Name, u"Result") && last->DataType == daClass)
      aPropRec.ClassType = last->ParamClassType;
  }
}

// GetParams supplies only the declared parameters; two more are appended here: Class, which tells
// what to create, and Result, which receives the object. For TvqTObjectRTTI that puts Class at 0
// and Result at 1; for TvqTComponentRTTI, Owner is 0, Class 1 and Result 2. The Create branches of
// CallMethod rely on these positions, so the order must not change.
void TvqRTTI::ConstructorToRec(const String& aName, TClass aClass, TvqPropRec& aPropRec) const {
  MethodToRec(aName, true, aPropRec);
  aPropRec.ClassType = aClass;
  if (!aPropRec.Params) aPropRec.Params = NewObject<TvqParamList>();
  aPropRec.Params->AddParam(u"Class", daClass, aClass, String(), false, false);
  aPropRec.Params->AddParam(u"Result", daClass, nullptr, String(), false, false);
  aPropRec.IsConstructor = true;
}

void TvqRTTI::AccessSpecifierToRec(const String& aName, TvqPropRec& aPropRec) const {
  MethodToRec(aName, true, aPropRec);
  aPropRec.IsAccessSpecifier = true;
}

void TvqRTTI::EventToRec(const String& aName, Integer aEventID, bool aFetchParams,
                         TvqPropRec& aPropRec) const {
  MethodToRec(aName, aFetchParams, aPropRec);
  aPropRec.EventID = aEventID;
}

// TvqTObjectRTTI

void TvqTObjectRTTI::GetPropList(TClass aClass, TvqPropList* aPropList) const {
  TvqRTTI::GetPropList(aClass, aPropList);
  // These names are not published properties and are handled by hand. A method added here also
  // needs its branch in GetPropRec and CallMethod, and in GetParams if it has parameters or a
  // result.
  aPropList->AddMethod(u"ClassName");
  aPropList->AddMethod(u"Create");
  aPropList->AddMethod(u"Free");
}

// Hand-written names are tested before published ones. Their records keep the caller's spelling,
// while a published property gets its declared spelling. Free has neither parameters nor a result,
// so none are fetched.
bool TvqTObjectRTTI::GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const {
  if (SameText(aPropName, u"ClassName"))
    MethodToRec(aPropName, true, aPropRec);
  else if (SameText(aPropName, u"Create"))
    ConstructorToRec(aPropName, aClass, aPropRec);
  else if (SameText(aPropName, u"Free"))
    MethodToRec(aPropName, false, aPropRec);
  else
    return TvqRTTI::GetPropRec(aClass, aPropName, aPropRec);
  return true;
}

// The empty list for Create means a constructor without declared parameters; ConstructorToRec
// appends Class and Result to it.
TvqParamList* TvqTObjectRTTI::GetParams(const String& aMethodName) const {
  if (SameText(aMethodName, u"Create")) return NewObject<TvqParamList>();
  if (SameText(aMethodName, u"ClassName")) {
    auto* params = NewObject<TvqParamList>();
    params->AddParam(u"Result", daString, nullptr, String(), false, false);
    return params;
  }
  return TvqRTTI::GetParams(aMethodName);
}

bool TvqTObjectRTTI::CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                                bool aGet) const {
  if (SameText(aMethodName, u"Create")) {
    // Checking for the result at index 1 also guarantees that index 0, which carries the class,
    // exists.
    if (!ParamIs(aParams, 1, daClass)) return false;
    // The class to create is read from the parameter's description, not from its value storage.
    TClass cls = aParams->GetParam(0)->ParamClassType;
    if (!cls) return false;
    TObject* created = cls->Create();
    aParams->SetParamValue(1, &created);
    return true;
  }
  if (SameText(aMethodName, u"Free")) {
    // Only the local copy of the pointer is known here. The caller's own pointer keeps its old
    // value and must not be used after this call.
    quillary::Free(aObject);
    return true;
  }
  if (SameText(aMethodName, u"ClassName")) {
    if (!aObject || !ParamIs(aParams, 0, daString)) return false;
    String name = aObject->ClassName();
    // Copied by assignment into the caller's string, so the local may go out of scope.
    aParams->SetParamValue(0, &name);
    return true;
  }
  return TvqRTTI::CallMethod(aObject, aMethodName, aParams, aGet);
}

// TvqTPersistentRTTI

TClass TvqTPersistentRTTI::RefClass() const {
  // The class name of this result is the key under which the type class is registered.
  return &TPersistent::StaticClass();
}

void TvqTPersistentRTTI::GetPropList(TClass aClass, TvqPropList* aPropList) const {
  TvqTObjectRTTI::GetPropList(aClass, aPropList);
  aPropList->AddMethod(u"Assign");
}

bool TvqTPersistentRTTI::GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const {
  if (!SameText(aPropName, u"Assign")) return TvqTObjectRTTI::GetPropRec(aClass, aPropName, aPropRec);
  MethodToRec(aPropName, true, aPropRec);
  return true;
}

TvqParamList* TvqTPersistentRTTI::GetParams(const String& aMethodName) const {
  if (!SameText(aMethodName, u"Assign")) return TvqTObjectRTTI::GetParams(aMethodName);
  auto* params = NewObject<TvqParamList>();
  // Assign returns nothing, so no Result parameter follows and the record's ClassType stays null.
  params->AddParam(u"Source", daClass, &TPersistent::StaticClass(), String(), false, false);
  return params;
}

bool TvqTPersistentRTTI::CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                                    bool aGet) const {
  if (!SameText(aMethodName, u"Assign"))
    return TvqTObjectRTTI::CallMethod(aObject, aMethodName, aParams, aGet);
  // Objects from scripts are checked before use: a target or source that is no persistent is refused.
  if (!Is<TPersistent>(aObject) || !ParamIs(aParams, 0, daClass)) return false;
  TObject* source = nullptr;
  aParams->GetParamValue(0, &source);
  // A null source is let through and reaches Assign as null.
  if (source && !Is<TPersistent>(source)) return false;
  static_cast<TPersistent*>(aObject)->Assign(static_cast<TPersistent*>(source));
  return true;
}

// TvqTComponentRTTI

TClass TvqTComponentRTTI::RefClass() const {
  return &TComponent::StaticClass();
}

void TvqTComponentRTTI::GetPropList(TClass aClass, TvqPropList* aPropList) const {
  TvqTPersistentRTTI::GetPropList(aClass, aPropList);
  // Create is not added again, although this class handles it differently: the inherited list
  // already holds the name.
  aPropList->AddProp(u"Owner");
}

bool TvqTComponentRTTI::GetPropRec(TClass aClass, const String& aPropName, TvqPropRec& aPropRec) const {
  if (SameText(aPropName, u"Create"))
    ConstructorToRec(aPropName, aClass, aPropRec);
  else if (SameText(aPropName, u"Owner"))
    ClassPropToRec(aPropName, &TComponent::StaticClass(), false, aPropRec);
  else
    return TvqTPersistentRTTI::GetPropRec(aClass, aPropName, aPropRec);
  return true;
}

TvqParamList* TvqTComponentRTTI::GetParams(const String& aMethodName) const {
  if (!SameText(aMethodName, u"Create")) return TvqTPersistentRTTI::GetParams(aMethodName);
  auto* params = NewObject<TvqParamList>();
  // Only the declared parameter; ConstructorToRec puts Class at index 1 and Result at index 2
  // behind it.
  params->AddParam(u"Owner", daClass, &TComponent::StaticClass(), String(), false, false);
  return params;
}

bool TvqTComponentRTTI::CallMethod(TObject* aObject, const String& aMethodName, TvqParamList* aParams,
                                   bool aGet) const {
  if (!SameText(aMethodName, u"Create"))
    return TvqTPersistentRTTI::CallMethod(aObject, aMethodName, aParams, aGet);
  // The result at index 2 implies that index 1 exists, so GetParam(1) below cannot raise.
  if (!ParamIs(aParams, 0, daClass) || !ParamIs(aParams, 2, daClass)) return false;
  TObject* owner = nullptr;
  aParams->GetParamValue(0, &owner);
  // An owner that is no component, or a class that is no component class, is refused.
  if (owner && !Is<TComponent>(owner)) return false;
  TClass cls = aParams->GetParam(1)->ParamClassType;
  // Checked before creating, because Create with an owner applies to component classes only. A
  // refusal leaves the result storage unchanged.
  if (!cls || !cls->InheritsFrom(TComponent::StaticClass()) || !cls->CanCreateComponent()) return false;
  TObject* created = cls->Create(static_cast<TComponent*>(owner));
  aParams->SetParamValue(2, &created);
  return true;
}

// Owner and Tag are read from the component directly, without type information. The class test
// must come first because the cast after it is unchecked.
bool TvqTComponentRTTI::GetPropValue(TObject* aObject, const String& aPropName, void* aValue) const {
  if (Is<TComponent>(aObject) && aValue) {
    auto* component = static_cast<TComponent*>(aObject);
    if (SameText(aPropName, u"Owner")) {
      // Stored as a TObject pointer, the form in which object values travel everywhere here, so
      // that a reader taking a TObject pointer gets the right address.
      Write<TObject*>(aValue, component->Owner());
      return true;
    }
    if (SameText(aPropName, u"Tag")) {
      // The storage must be as wide as a NativeInt, whatever data type the record for Tag reports.
      Write<NativeInt>(aValue, component->Tag());
      return true;
    }
  }
  return TvqTPersistentRTTI::GetPropValue(aObject, aPropName, aValue);
}

bool TvqTComponentRTTI::SetPropValue(TObject* aObject, const String& aPropName, const void* aValue) const {
  if (Is<TComponent>(aObject) && aValue && SameText(aPropName, u"Tag")) {
    static_cast<TComponent*>(aObject)->SetTag(Read<NativeInt>(aValue));
    return true;
  }
  return TvqTPersistentRTTI::SetPropValue(aObject, aPropName, aValue);
}

// TvqRTTIClassRegistry

namespace {

// Atomic pointers, so the registry functions can test for presence before taking the lock. The
// contents of the dictionary are touched only while the lock is held.
std::atomic<TCriticalSection*> gRegistryLock{nullptr};
std::atomic<TkwClassDictionary*> gRegistry{nullptr};
// Only ever grows and survives Finalize, so a number read before a change differs from one read
// after it.
std::atomic<UInt64> gGeneration{1};

// The cast is unchecked: aMeta must be the metaclass of a type class. That holds for registry
// entries, since Register stores nothing else.
TvqRTTIClass RTTIOf(TClass aMeta) {
  return aMeta ? static_cast<const TvqRTTIMetaClass*>(aMeta)->RTTIClass() : nullptr;
}

}  // namespace

// May be called repeatedly and from several threads. If two threads arrive together, one lock wins
// the exchange and the loser deletes its own; the second test under the lock then keeps a second
// dictionary from being created.
void TvqRTTIClassRegistry::Initialize() {
  if (gRegistry.load()) return;
  auto* lock = new TCriticalSection();
  TCriticalSection* expected = nullptr;
  if (!gRegistryLock.compare_exchange_strong(expected, lock)) delete lock;
  TCriticalSectionLock guard(*gRegistryLock.load());
  if (!gRegistry.load()) gRegistry.store(NewObject<TkwClassDictionary>());
}

// Call it when no other thread is using the registry any more, since the lock itself is deleted.
// Initialize can build everything anew afterwards.
void TvqRTTIClassRegistry::Finalize() {
  TCriticalSection* lock = gRegistryLock.load();
  if (!gRegistry.load() || !lock) return;
  {
    // The inner block ends the guard before the lock is deleted; otherwise the guard would release
    // a lock that no longer exists.
    TCriticalSectionLock guard(*lock);
    TkwClassDictionary* registry = gRegistry.exchange(nullptr);
    if (registry) registry->Free();
    ++gGeneration;
  }
  gRegistryLock.store(nullptr);
  delete lock;
}

// The first type class registered for a host class name stays; a later one is ignored and does not
// raise the generation. Creates the registry if needed, so registration may come before
// InitializeKwRTTI.
void TvqRTTIClassRegistry::Register(TvqRTTIClass aRTTIClass) {
  if (!aRTTIClass) return;
  Initialize();
  TCriticalSectionLock guard(*gRegistryLock.load());
  TkwClassDictionary* registry = gRegistry.load();
  String key = aRTTIClass->RefClass()->ClassName();
  if (registry->ContainsKey(key)) return;
  RegisterClass(aRTTIClass->ClassType());
  // The key is the host class's name, the value the type class's own metaclass, from which RTTIOf
  // recovers the instance.
  registry->Add(key, &aRTTIClass->ClassType());
  ++gGeneration;
}

void TvqRTTIClassRegistry::UnRegister(TvqRTTIClass aRTTIClass) {
  if (!aRTTIClass || !gRegistry.load()) return;
  TCriticalSectionLock guard(*gRegistryLock.load());
  TkwClassDictionary* registry = gRegistry.load();
  String key = aRTTIClass->RefClass()->ClassName();
  TClass held = nullptr;
  // An ignored duplicate must not take another type class's entry with it.
  if (!registry->TryGetValue(key, held) || held != &aRTTIClass->ClassType()) return;
  UnRegisterClass(aRTTIClass->ClassType());
  registry->Remove(key);
  ++gGeneration;
}

// Asks the platform's class registry first, then finds host classes known only through their type
// class. The result is the host class itself, not the type class, and null if neither knows the
// name.
TClass TvqRTTIClassRegistry::GetClass(const String& aClassName) {
  if (TClass c = quillary::GetClass(aClassName)) return c;
  TCriticalSection* lock = gRegistryLock.load();
  if (!lock) return nullptr;
  TCriticalSectionLock guard(*lock);
  TkwClassDictionary* registry = gRegistry.load();
  TClass held = nullptr;
  if (registry && registry->TryGetValue(aClassName, held)) return RTTIOf(held)->RefClass();
  return nullptr;
}

// An exact name match wins; otherwise the closest type class for an ancestor is chosen. Null when
// none fits or the registry does not exist.
TvqRTTIClass TvqRTTIClassRegistry::GetRTTIClass(TClass aClassType) {
  TCriticalSection* lock = gRegistryLock.load();
  if (!aClassType || !lock) return nullptr;
  TCriticalSectionLock guard(*lock);
  TkwClassDictionary* registry = gRegistry.load();
  if (!registry) return nullptr;
  TClass held = nullptr;
  if (registry->TryGetValue(aClassType->ClassName(), held)) return RTTIOf(held);
  TvqRTTIClass best = nullptr;
  for (TClass meta : registry->GetValueArray()) {
    TvqRTTIClass candidate = RTTIOf(meta);
    if (!aClassType->InheritsFrom(candidate->RefClass())) continue;
    // Keeps the most derived match whatever the order of the array: if TvqTObjectRTTI and
    // TvqTComponentRTTI both fit, the latter wins because it descends from the former. This relies
    // on type classes inheriting from one another as their host classes do; of two unrelated
    // matches, the earlier stays.
    if (!best || candidate->InheritsFrom(best)) best = candidate;
  }
  return best;
}

// Lets a caller that keeps lookup results notice that they may be stale: keep the number with them
// and look up again when it differs. Ignored registrations and removals do not change it.
UInt64 TvqRTTIClassRegistry::Generation() {
  return gGeneration.load();
}

void vqRegisterRTTI(TvqRTTIClass aRTTIClass) {
  TvqRTTIClassRegistry::Register(aRTTIClass);
}

void vqUnRegisterRTTI(TvqRTTIClass aRTTIClass) {
  TvqRTTIClassRegistry::UnRegister(aRTTIClass);
}

// TvqTPersistentRTTI is not registered here; it takes part as the ancestor of TvqTComponentRTTI. A
// repeated call changes nothing, as duplicates are ignored.
void InitializeKwRTTI() {
  TvqRTTIClassRegistry::Initialize();
  vqRegisterRTTI(TvqTObjectRTTI::Class());
  vqRegisterRTTI(TvqTComponentRTTI::Class());
}

// The type classes must be unregistered before Finalize: once the dictionary is gone, UnRegister
// returns early and would leave them in the platform's class registry.
void FinalizeKwRTTI() {
  vqUnRegisterRTTI(TvqTComponentRTTI::Class());
  vqUnRegisterRTTI(TvqTObjectRTTI::Class());
  TvqRTTIClassRegistry::Finalize();
}

}  // namespace quillary
