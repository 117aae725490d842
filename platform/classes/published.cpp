/*
 * Finds published members in a class's table and moves property values through an untyped buffer.
 * A caller first gets a PPropInfo by name or from a list, then hands it to a typed getter or
 * setter, which checks the kind, converts the value to its stored form and calls the property's
 * Access object. Setters also refuse read-only properties before they write. The accessors expect
 * a non-null PPropInfo, and that pointer refers to an entry inside the table's vector, so it holds
 * only while the table stays unchanged.
 */
#include "platform/classes/published.h"

#include <algorithm>
#include <cmath>

#include "platform/base/exceptions.h"
#include "platform/base/strings.h"

namespace quillary {

namespace {

constexpr const Char* SUnknownProperty = u"Property %s does not exist";
constexpr const Char* SInvalidPropertyType = u"Invalid property type: %s";
constexpr const Char* SReadOnlyProperty = u"Property %s is read only";
constexpr const Char* SInvalidPropertyValue = u"Invalid property value";

TTypeInfo MakeInfo(const Char* aName, TTypeKind aKind, TOrdType aOrd = otSLong,
                   TFloatType aFloat = ftDouble) {
  TTypeInfo t;
  t.Name = aName;
  t.Kind = aKind;
  t.OrdType = aOrd;
  t.FloatType = aFloat;
  return t;
}

TTypeInfo MakeRange(const Char* aName, TTypeKind aKind, TOrdType aOrd, Integer aMin, Integer aMax) {
  TTypeInfo t = MakeInfo(aName, aKind, aOrd);
  t.MinValue = aMin;
  t.MaxValue = aMax;
  return t;
}

// The raw bytes of an ordinal, set or float read through a property's buffer.
struct RawValue {
  // Starts zeroed, so bytes that a narrow property does not fill read as zero.
  alignas(8) Byte bytes[16] = {};
};

// The width comes from the stored C++ type and the sign from OrdType: a single byte 0xFF reads as
// -1 for otSByte and as 255 otherwise.
Int64 ReadOrdinal(const RawValue& raw, PPropInfo p) {
  switch (p->Size) {
    case 1:
      return p->OrdType == otSByte ? Int64(static_cast<ShortInt>(raw.bytes[0])) : Int64(raw.bytes[0]);
    case 2: {
      Word w;
      std::memcpy(&w, raw.bytes, 2);
      return p->OrdType == otSWord ? Int64(static_cast<SmallInt>(w)) : Int64(w);
    }
    case 4: {
      Cardinal c;
      std::memcpy(&c, raw.bytes, 4);
      // A set is a bit mask, so it is widened without sign: a mask with only its top bit set reads
      // as 2147483648, not as a negative number.
      return p->OrdType == otULong || p->Kind == tkSet ? Int64(c) : Int64(static_cast<Integer>(c));
    }
    default: {
      Int64 v;
      std::memcpy(&v, raw.bytes, 8);
      return v;
    }
  }
}

// Values are not checked against MinValue and MaxValue: 300 written to a Byte property is stored
// as 44. Taking the low bytes from the start of v relies on little-endian order.
void WriteOrdinal(RawValue& raw, PPropInfo p, Int64 v) {
  // Narrowing keeps the low bytes, as the platform's ordinal stores do.
  std::memcpy(raw.bytes, &v, std::min<size_t>(8, static_cast<size_t>(p->Size)));
  // Tests the whole value, because narrowing alone would turn 256 into a zero byte and so into
  // False.
  if (p->PropType == &BooleanTypeInfo()) raw.bytes[0] = v != 0 ? 1 : 0;
}

bool IsOrdinalKind(TTypeKind k) {
  return k == tkInteger || k == tkChar || k == tkWChar || k == tkEnumeration || k == tkSet;
}

// A property without an Access object also counts as read-only, so passing this check means that
// Access can be dereferenced.
void CheckWritable(PPropInfo p) {
  if (p->IsReadOnly()) detail::RaiseReadOnly(p);
}

}  // namespace

const TTypeInfo& IntegerTypeInfo() {
  static const TTypeInfo t = MakeRange(u"Integer", tkInteger, otSLong, INT32_MIN, INT32_MAX);
  return t;
}
const TTypeInfo& CardinalTypeInfo() {
  // The bounds are passed as Integer, so -1 stands for the bit pattern of 4294967295; read
  // MaxValue as unsigned when OrdType is otULong.
  static const TTypeInfo t = MakeRange(u"Cardinal", tkInteger, otULong, 0, -1);
  return t;
}
const TTypeInfo& SmallIntTypeInfo() {
  static const TTypeInfo t = MakeRange(u"SmallInt", tkInteger, otSWord, -32768, 32767);
  return t;
}
const TTypeInfo& WordTypeInfo() {
  static const TTypeInfo t = MakeRange(u"Word", tkInteger, otUWord, 0, 65535);
  return t;
}
const TTypeInfo& ShortIntTypeInfo() {
  static const TTypeInfo t = MakeRange(u"ShortInt", tkInteger, otSByte, -128, 127);
  return t;
}
const TTypeInfo& ByteTypeInfo() {
  static const TTypeInfo t = MakeRange(u"Byte", tkInteger, otUByte, 0, 255);
  return t;
}
const TTypeInfo& CharTypeInfo() {
  static const TTypeInfo t = MakeRange(u"Char", tkWChar, otUWord, 0, 65535);
  return t;
}
const TTypeInfo& Int64TypeInfo() {
  static const TTypeInfo t = MakeInfo(u"Int64", tkInt64);
  return t;
}
const TTypeInfo& SingleTypeInfo() {
  static const TTypeInfo t = MakeInfo(u"Single", tkFloat, otSLong, ftSingle);
  return t;
}
const TTypeInfo& DoubleTypeInfo() {
  static const TTypeInfo t = MakeInfo(u"Double", tkFloat, otSLong, ftDouble);
  return t;
}
const TTypeInfo& ExtendedTypeInfo() {
  static const TTypeInfo t = MakeInfo(u"Extended", tkFloat, otSLong, ftExtended);
  return t;
}
const TTypeInfo& CurrencyTypeInfo() {
  static const TTypeInfo t = MakeInfo(u"Currency", tkFloat, otSLong, ftCurr);
  return t;
}
const TTypeInfo& DateTimeTypeInfo() {
  static const TTypeInfo t = MakeInfo(u"TDateTime", tkFloat, otSLong, ftDouble);
  return t;
}
const TTypeInfo& DateTypeInfo() {
  static const TTypeInfo t = MakeInfo(u"TDate", tkFloat, otSLong, ftDouble);
  return t;
}
const TTypeInfo& TimeTypeInfo() {
  static const TTypeInfo t = MakeInfo(u"TTime", tkFloat, otSLong, ftDouble);
  return t;
}
const TTypeInfo& StringTypeInfo() {
  static const TTypeInfo t = MakeInfo(u"string", tkUString);
  return t;
}
const TTypeInfo& AnsiStringTypeInfo() {
  static const TTypeInfo t = MakeInfo(u"AnsiString", tkLString);
  return t;
}
const TTypeInfo& VariantTypeInfo() {
  static const TTypeInfo t = MakeInfo(u"Variant", tkVariant);
  return t;
}
const TTypeInfo& MethodTypeInfo() {
  static const TTypeInfo t = MakeInfo(u"TMethod", tkMethod);
  return t;
}

// Relies on tkUnknown and tkProcedure being the first and last kinds; one declared after
// tkProcedure would be left out.
TTypeKinds tkAny() {
  TTypeKinds all;
  for (int k = tkUnknown; k <= tkProcedure; ++k) all.Include(static_cast<TTypeKind>(k));
  return all;
}

TTypeKinds tkProperties() {
  return tkAny() - TTypeKinds{tkMethod};
}

namespace detail {

TOrdType OrdTypeOfSize(size_t aSize, bool aSigned) {
  switch (aSize) {
    case 1:
      return aSigned ? otSByte : otUByte;
    case 2:
      return aSigned ? otSWord : otUWord;
    default:
      return aSigned ? otSLong : otULong;
  }
}

// A redeclared property replaces the whole entry, so the ancestor's default and stored settings
// are dropped unless declared again. The returned reference is valid only until the next property
// is added, since push_back may move the entries; refinements therefore have to be chained at
// once.
TPropInfo& AddProperty(TPublishedTable& aTable, TPropInfo aInfo) {
  for (auto& existing : aTable.Properties)
    if (SameText(existing.Name, aInfo.Name)) {
      // Must be copied before the move below overwrites the old entry.
      aInfo.NameIndex = existing.NameIndex;
      existing = std::move(aInfo);
      return existing;
    }
  aInfo.NameIndex = static_cast<Integer>(aTable.Properties.size());
  aTable.Properties.push_back(std::move(aInfo));
  return aTable.Properties.back();
}

void RaisePropertyKind(PPropInfo aPropInfo) {
  throw EPropertyError(SInvalidPropertyType, {aPropInfo ? aPropInfo->PropType->Name : String()});
}

// TMemberAccess::Set passes null because it does not know its property; the message then carries
// an empty name.
void RaiseReadOnly(PPropInfo aPropInfo) {
  throw EPropertyError(SReadOnlyProperty, {aPropInfo ? aPropInfo->Name : String()});
}

void CheckPropKind(PPropInfo aPropInfo, TTypeKind aKind) {
  if (aPropInfo->Kind != aKind) RaisePropertyKind(aPropInfo);
}

}  // namespace detail

PPropInfo GetPropInfo(TClass aClass, std::u16string_view aPropName) {
  if (!aClass) return nullptr;
  for (auto& p : aClass->Published().Properties)
    if (SameText(p.Name, aPropName)) return &p;
  return nullptr;
}

// Uses the instance's run-time class, so a descendant's redeclaration is found even through a base
// pointer.
PPropInfo GetPropInfo(const TObject* aInstance, std::u16string_view aPropName) {
  return aInstance ? GetPropInfo(&aInstance->ClassType(), aPropName) : nullptr;
}

PPropInfo FindPropInfo(const TObject* aInstance, std::u16string_view aPropName) {
  if (PPropInfo p = GetPropInfo(aInstance, aPropName)) return p;
  throw EPropertyError(SUnknownProperty, {String(aPropName)});
}

std::vector<PPropInfo> GetPropList(TClass aClass, TTypeKinds aKinds, bool aSorted) {
  std::vector<PPropInfo> list;
  if (!aClass) return list;
  for (auto& p : aClass->Published().Properties)
    if (aKinds.Contains(p.Kind)) list.push_back(&p);
  // Without sorting, the list keeps table order, which puts ancestors' properties first.
  if (aSorted)
    std::stable_sort(list.begin(), list.end(),
                     [](PPropInfo a, PPropInfo b) { return CompareText(a->Name, b->Name) < 0; });
  return list;
}

bool IsPublishedProp(TClass aClass, std::u16string_view aPropName) {
  return GetPropInfo(aClass, aPropName);
}

// A stored function takes precedence over the constant. The property's Default plays no part here;
// comparing the current value with it is left to callers.
bool IsStoredProp(const TObject* aInstance, PPropInfo aPropInfo) {
  if (aPropInfo->StoredProc) return aPropInfo->StoredProc(aInstance);
  return aPropInfo->StoredConst;
}

void* MethodAddress(TClass aClass, std::u16string_view aMethodName) {
  if (!aClass) return nullptr;
  for (auto& m : aClass->Published().Methods)
    if (SameText(m.Name, aMethodName)) return m.Code;
  return nullptr;
}

// Matches only the address that PublishMethod recorded, which is the Code() of the method object
// made for the member.
String MethodName(TClass aClass, const void* aCode) {
  if (!aClass || !aCode) return String();
  for (auto& m : aClass->Published().Methods)
    if (m.Code == aCode) return m.Name;
  return String();
}

// tkInt64 is not an ordinal kind here and raises; GetInt64Prop accepts both.
Int64 GetOrdProp(const TObject* aInstance, PPropInfo aPropInfo) {
  if (!IsOrdinalKind(aPropInfo->Kind)) detail::RaisePropertyKind(aPropInfo);
  RawValue raw;
  aPropInfo->Access->Get(aInstance, raw.bytes);
  return ReadOrdinal(raw, aPropInfo);
}

void SetOrdProp(TObject* aInstance, PPropInfo aPropInfo, Int64 aValue) {
  if (!IsOrdinalKind(aPropInfo->Kind)) detail::RaisePropertyKind(aPropInfo);
  CheckWritable(aPropInfo);
  RawValue raw;
  WriteOrdinal(raw, aPropInfo, aValue);
  aPropInfo->Access->Set(aInstance, raw.bytes);
}

// FloatType, not Kind, tells how the bytes are laid out. Date and time types are described as
// ftDouble and take the default branch.
Extended GetFloatProp(const TObject* aInstance, PPropInfo aPropInfo) {
  detail::CheckPropKind(aPropInfo, tkFloat);
  RawValue raw;
  aPropInfo->Access->Get(aInstance, raw.bytes);
  switch (aPropInfo->FloatType) {
    case ftSingle: {
      Single f;
      std::memcpy(&f, raw.bytes, sizeof f);
      return f;
    }
    case ftCurr: {
      Int64 c;
      std::memcpy(&c, raw.bytes, sizeof c);
      // The stored integer counts units of 1/Scale; with a Scale of 10000, a stored 125000 would
      // read as 12.5.
      return static_cast<Extended>(c) / Currency::Scale;
    }
    case ftComp: {
      Int64 c;
      std::memcpy(&c, raw.bytes, sizeof c);
      return static_cast<Extended>(c);
    }
    default: {
      Double d;
      std::memcpy(&d, raw.bytes, sizeof d);
      return d;
    }
  }
}

void SetFloatProp(TObject* aInstance, PPropInfo aPropInfo, Extended aValue) {
  detail::CheckPropKind(aPropInfo, tkFloat);
  CheckWritable(aPropInfo);
  RawValue raw;
  switch (aPropInfo->FloatType) {
    case ftSingle: {
      Single f = static_cast<Single>(aValue);
      std::memcpy(raw.bytes, &f, sizeof f);
      break;
    }
    case ftCurr:
    case ftComp: {
      Extended scaled = aPropInfo->FloatType == ftCurr ? aValue * Currency::Scale : aValue;
      // Converting a float outside the Int64 range is undefined, so the scaled value is checked
      // first. The limit is 2^63, and the finite test also catches NaN, which would pass the
      // comparison.
      if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2233720368547758e18)
        throw EPropertyError(String(SInvalidPropertyValue));
      // Rounds by the current rounding mode; under the default, ties go to even, so 2.5 in an
      // ftComp property becomes 2.
      Int64 c = static_cast<Int64>(std::nearbyint(scaled));
      std::memcpy(raw.bytes, &c, sizeof c);
      break;
    }
    default:
      std::memcpy(raw.bytes, &aValue, sizeof aValue);
  }
  aPropInfo->Access->Set(aInstance, raw.bytes);
}

// Moves the Currency value itself instead of going through Extended, so large amounts keep their
// last digits.
Currency GetCurrencyProp(const TObject* aInstance, PPropInfo aPropInfo) {
  if (aPropInfo->Kind != tkFloat || aPropInfo->FloatType != ftCurr) detail::RaisePropertyKind(aPropInfo);
  Currency c;
  aPropInfo->Access->Get(aInstance, &c);
  return c;
}

void SetCurrencyProp(TObject* aInstance, PPropInfo aPropInfo, Currency aValue) {
  if (aPropInfo->Kind != tkFloat || aPropInfo->FloatType != ftCurr) detail::RaisePropertyKind(aPropInfo);
  CheckWritable(aPropInfo);
  aPropInfo->Access->Set(aInstance, &aValue);
}

String GetStrProp(const TObject* aInstance, PPropInfo aPropInfo) {
  if (aPropInfo->Kind == tkLString) {
    // Access assigns to the string in the buffer, so a constructed object of exactly the stored
    // type must be there; a String would not do for an AnsiString property.
    AnsiString s;
    aPropInfo->Access->Get(aInstance, &s);
    return UTF8ToString(s);
  }
  detail::CheckPropKind(aPropInfo, tkUString);
  String s;
  aPropInfo->Access->Get(aInstance, &s);
  return s;
}

// AnsiString properties hold UTF-8, matching the decoding in GetStrProp.
void SetStrProp(TObject* aInstance, PPropInfo aPropInfo, const String& aValue) {
  if (aPropInfo->Kind == tkLString) {
    CheckWritable(aPropInfo);
    AnsiString s = UTF8Encode(aValue);
    aPropInfo->Access->Set(aInstance, &s);
    return;
  }
  detail::CheckPropKind(aPropInfo, tkUString);
  CheckWritable(aPropInfo);
  aPropInfo->Access->Set(aInstance, &aValue);
}

Int64 GetInt64Prop(const TObject* aInstance, PPropInfo aPropInfo) {
  if (aPropInfo->Kind != tkInt64) return GetOrdProp(aInstance, aPropInfo);
  Int64 v = 0;
  aPropInfo->Access->Get(aInstance, &v);
  return v;
}

// Narrower ordinals go through SetOrdProp, which cuts the value to the property's size; kinds that
// are neither raise there.
void SetInt64Prop(TObject* aInstance, PPropInfo aPropInfo, Int64 aValue) {
  if (aPropInfo->Kind != tkInt64) return SetOrdProp(aInstance, aPropInfo, aValue);
  CheckWritable(aPropInfo);
  aPropInfo->Access->Set(aInstance, &aValue);
}

TObject* GetObjectProp(const TObject* aInstance, PPropInfo aPropInfo) {
  detail::CheckPropKind(aPropInfo, tkClass);
  TObject* o = nullptr;
  aPropInfo->Access->Get(aInstance, &o);
  return o;
}

void SetObjectProp(TObject* aInstance, PPropInfo aPropInfo, TObject* aValue) {
  detail::CheckPropKind(aPropInfo, tkClass);
  CheckWritable(aPropInfo);
  // Access casts the pointer down to the declared class without a check, so a wrong class has to
  // be stopped here. Null passes and clears the reference.
  if (aValue && aPropInfo->PropClass && !aValue->InheritsFrom(aPropInfo->PropClass))
    throw EPropertyError(String(SInvalidPropertyValue));
  aPropInfo->Access->Set(aInstance, &aValue);
}

TMethod GetMethodProp(const TObject* aInstance, PPropInfo aPropInfo) {
  detail::CheckPropKind(aPropInfo, tkMethod);
  TMethod m;
  aPropInfo->Access->Get(aInstance, &m);
  return m;
}

// Event types share one MethodTypeInfo, so the kind check cannot tell their signatures apart.
void SetMethodProp(TObject* aInstance, PPropInfo aPropInfo, const TMethod& aValue) {
  detail::CheckPropKind(aPropInfo, tkMethod);
  CheckWritable(aPropInfo);
  aPropInfo->Access->Set(aInstance, &aValue);
}

String GetEnumProp(const TObject* aInstance, PPropInfo aPropInfo) {
  detail::CheckPropKind(aPropInfo, tkEnumeration);
  return GetEnumName(*aPropInfo->PropType, static_cast<Integer>(GetOrdProp(aInstance, aPropInfo)));
}

void SetEnumProp(TObject* aInstance, PPropInfo aPropInfo, std::u16string_view aValue) {
  detail::CheckPropKind(aPropInfo, tkEnumeration);
  Integer ord = GetEnumValue(*aPropInfo->PropType, aValue);
  // A negative result means an unknown name. Raising here leaves the property untouched, and it
  // happens before SetOrdProp tests for read-only.
  if (ord < 0) throw EPropertyError(String(SInvalidPropertyValue));
  SetOrdProp(aInstance, aPropInfo, ord);
}

}  // namespace quillary
