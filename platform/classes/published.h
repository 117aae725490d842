// Published properties and methods: the run-time type information that streaming, the type bridge
// and scripts use to reach a class's members by name.
//
// A class declares its published members in one block next to its declaration:
//
//   class TkwShape : public TComponent {
//     QUILLARY_CLASS(TkwShape, TComponent)
//    public:
//     Integer Corners() const;  void SetCorners(Integer v);
//     TkwShapeKind Kind() const; void SetKind(TkwShapeKind v);
//     TNotifyEvent OnChange() const; void SetOnChange(TNotifyEvent v);
//     void ShapeClick(TObject* Sender);
//     QUILLARY_PUBLISHED(b) {
//       QUILLARY_PROPERTY(b, Corners).Default(4);
//       QUILLARY_PROPERTY(b, Kind).Default(skRectangle);
//       QUILLARY_PROPERTY(b, OnChange);
//       QUILLARY_METHOD(b, ShapeClick);
//     }
//   };
//
// The table of a class holds its ancestors' properties first, then its own, in declaration order;
// a property declared again by a descendant keeps its place and takes the new declaration.
#pragma once

#include <concepts>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/base/method.h"
#include "platform/base/object.h"
#include "platform/base/set.h"
#include "platform/base/typeinfo.h"

namespace quillary {

class Variant;

using TTypeKinds = Set<TTypeKind, 32>;
// Every type kind.
TTypeKinds tkAny();
// The kinds that hold methods, and every kind that holds data.
inline TTypeKinds tkMethods() {
  return TTypeKinds{tkMethod};
}
TTypeKinds tkProperties();

// Reads and writes one property's value through a buffer holding a value of the property's
// storage type (see TPropInfo::Size): ordinals, floats, sets and currency as raw bytes, strings
// as String, variants as Variant, objects as TObject*, methods as TMethod.
class TPropAccess {
 public:
  virtual ~TPropAccess() = default;
  virtual void Get(const TObject* aInstance, void* aBuffer) const = 0;
  virtual void Set(TObject* aInstance, const void* aBuffer) const = 0;
  virtual bool CanWrite() const = 0;
};

struct TPropInfo {
  // Marks an ordinal property without a default value.
  static constexpr Integer NoDefault = static_cast<Integer>(0x80000000u);

  String Name;
  const TTypeInfo* PropType = nullptr;  // never nil in a table
  TTypeKind Kind = tkUnknown;
  TOrdType OrdType = otSLong;
  TFloatType FloatType = ftDouble;
  TClass PropClass = nullptr;  // the declared class of an object property
  Integer Size = 0;            // bytes of the stored value
  Integer Default = NoDefault;
  bool StoredConst = true;
  std::function<bool(const TObject*)> StoredProc;  // when set, decides instead of StoredConst
  Integer NameIndex = 0;                           // position in the table, ancestors first
  TClass DeclaringClass = nullptr;
  std::shared_ptr<const TPropAccess> Access;

  bool IsReadOnly() const { return !Access || !Access->CanWrite(); }
};

using PPropInfo = const TPropInfo*;

struct TPublishedMethod {
  String Name;
  void* Code = nullptr;
};

struct TPublishedTable {
  std::vector<TPropInfo> Properties;
  size_t OwnCount = 0;  // properties the class itself added
  std::vector<TPublishedMethod> Methods;
};

// Type information of the plain published types.
const TTypeInfo& IntegerTypeInfo();
const TTypeInfo& CardinalTypeInfo();
const TTypeInfo& SmallIntTypeInfo();
const TTypeInfo& WordTypeInfo();
const TTypeInfo& ShortIntTypeInfo();
const TTypeInfo& ByteTypeInfo();
const TTypeInfo& CharTypeInfo();
const TTypeInfo& Int64TypeInfo();
const TTypeInfo& SingleTypeInfo();
const TTypeInfo& DoubleTypeInfo();
const TTypeInfo& ExtendedTypeInfo();
const TTypeInfo& CurrencyTypeInfo();
const TTypeInfo& DateTimeTypeInfo();  // named TDateTime, stored as a double
const TTypeInfo& DateTypeInfo();      // TDate
const TTypeInfo& TimeTypeInfo();      // TTime
const TTypeInfo& StringTypeInfo();
const TTypeInfo& AnsiStringTypeInfo();
const TTypeInfo& VariantTypeInfo();
const TTypeInfo& MethodTypeInfo();

// Lookup and listing. Names compare ignoring ASCII case.
PPropInfo GetPropInfo(TClass aClass, std::u16string_view aPropName);
PPropInfo GetPropInfo(const TObject* aInstance, std::u16string_view aPropName);
// The published properties of aClass whose kind is in aKinds, sorted by name when aSorted, else in
// declaration order.
std::vector<PPropInfo> GetPropList(TClass aClass, TTypeKinds aKinds = tkAny(), bool aSorted = true);
bool IsPublishedProp(TClass aClass, std::u16string_view aPropName);
bool IsStoredProp(const TObject* aInstance, PPropInfo aPropInfo);
// The published method's code (nil when absent) and the name of published code (empty when absent).
void* MethodAddress(TClass aClass, std::u16string_view aMethodName);
String MethodName(TClass aClass, const void* aCode);

// Typed access; each raises EPropertyError when the property's kind does not fit the accessor or,
// for the setters, when the property is read-only.
// Ordinals of 1, 2 and 4 bytes (integers, characters, enumerations, sets) and Booleans.
Int64 GetOrdProp(const TObject* aInstance, PPropInfo aPropInfo);
void SetOrdProp(TObject* aInstance, PPropInfo aPropInfo, Int64 aValue);
// Floats of every kind; currency reads as its amount.
Extended GetFloatProp(const TObject* aInstance, PPropInfo aPropInfo);
void SetFloatProp(TObject* aInstance, PPropInfo aPropInfo, Extended aValue);
Currency GetCurrencyProp(const TObject* aInstance, PPropInfo aPropInfo);
void SetCurrencyProp(TObject* aInstance, PPropInfo aPropInfo, Currency aValue);
String GetStrProp(const TObject* aInstance, PPropInfo aPropInfo);
void SetStrProp(TObject* aInstance, PPropInfo aPropInfo, const String& aValue);
Int64 GetInt64Prop(const TObject* aInstance, PPropInfo aPropInfo);
void SetInt64Prop(TObject* aInstance, PPropInfo aPropInfo, Int64 aValue);
TObject* GetObjectProp(const TObject* aInstance, PPropInfo aPropInfo);
// Raises EPropertyError when aValue is not nil and not of the property's class.
void SetObjectProp(TObject* aInstance, PPropInfo aPropInfo, TObject* aValue);
TMethod GetMethodProp(const TObject* aInstance, PPropInfo aPropInfo);
void SetMethodProp(TObject* aInstance, PPropInfo aPropInfo, const TMethod& aValue);
// Enumerations by value name; SetEnumProp raises EPropertyError for an unknown name.
String GetEnumProp(const TObject* aInstance, PPropInfo aPropInfo);
void SetEnumProp(TObject* aInstance, PPropInfo aPropInfo, std::u16string_view aValue);
// The property by name; raises EPropertyError when the class publishes no such property.
PPropInfo FindPropInfo(const TObject* aInstance, std::u16string_view aPropName);

namespace detail {
[[noreturn]] void RaisePropertyKind(PPropInfo aPropInfo);
[[noreturn]] void RaiseReadOnly(PPropInfo aPropInfo);
void CheckPropKind(PPropInfo aPropInfo, TTypeKind aKind);
}  // namespace detail

// Variants (instantiated where the variant type is complete).
template <class V = Variant>
V GetVariantProp(const TObject* aInstance, PPropInfo aPropInfo) {
  detail::CheckPropKind(aPropInfo, tkVariant);
  V value;
  aPropInfo->Access->Get(aInstance, &value);
  return value;
}
template <class V = Variant>
void SetVariantProp(TObject* aInstance, PPropInfo aPropInfo, const V& aValue) {
  detail::CheckPropKind(aPropInfo, tkVariant);
  if (aPropInfo->IsReadOnly()) detail::RaiseReadOnly(aPropInfo);
  aPropInfo->Access->Set(aInstance, &aValue);
}

namespace detail {

template <class T>
concept MethodPointerType = requires(const T& m) {
  typename T::Thunk;
  { m.AsTMethod() } -> std::same_as<TMethod>;
};

template <class T>
concept ObjectPointerType =
    std::is_pointer_v<T> && std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<T>>>;

template <class T>
concept EnumWithInfo = std::is_enum_v<T> && requires {
  QuillaryTypeInfo(static_cast<T*>(nullptr));
};

template <class T>
struct IsSet : std::false_type {};
template <class E, unsigned B>
struct IsSet<Set<E, B>> : std::true_type {};

template <class U>
const TTypeInfo& ClassTypeInfo() {
  static const TTypeInfo info = [] {
    TTypeInfo t;
    t.Kind = tkClass;
    t.Name = U::StaticClass().ClassName();
    return t;
  }();
  return info;
}

TOrdType OrdTypeOfSize(size_t aSize, bool aSigned);

template <class S>
const TTypeInfo& SetTypeInfo() {
  static const TTypeInfo info = [] {
    TTypeInfo t;
    t.Kind = tkSet;
    t.CompType = &TypeInfoOf<typename S::Element>();
    t.Name = u"set of " + t.CompType->Name;
    t.OrdType = OrdTypeOfSize(sizeof(S), false);
    return t;
  }();
  return info;
}

// How a published C++ type is described and stored.
template <class T>
void DescribeType(TPropInfo& p) {
  p.Size = static_cast<Integer>(sizeof(T));
  if constexpr (std::is_same_v<T, bool>) {
    p.PropType = &BooleanTypeInfo();
  } else if constexpr (EnumWithInfo<T>) {
    p.PropType = &TypeInfoOf<T>();
  } else if constexpr (IsSet<T>::value) {
    static_assert(sizeof(T) <= 4, "a published set holds at most 32 members");
    p.PropType = &SetTypeInfo<T>();
  } else if constexpr (std::is_same_v<T, Char>) {
    p.PropType = &CharTypeInfo();
  } else if constexpr (std::is_same_v<T, Integer>) {
    p.PropType = &IntegerTypeInfo();
  } else if constexpr (std::is_same_v<T, Cardinal>) {
    p.PropType = &CardinalTypeInfo();
  } else if constexpr (std::is_same_v<T, SmallInt>) {
    p.PropType = &SmallIntTypeInfo();
  } else if constexpr (std::is_same_v<T, Word>) {
    p.PropType = &WordTypeInfo();
  } else if constexpr (std::is_same_v<T, ShortInt>) {
    p.PropType = &ShortIntTypeInfo();
  } else if constexpr (std::is_same_v<T, Byte>) {
    p.PropType = &ByteTypeInfo();
  } else if constexpr (std::is_same_v<T, Int64>) {
    p.PropType = &Int64TypeInfo();
  } else if constexpr (std::is_same_v<T, Single>) {
    p.PropType = &SingleTypeInfo();
  } else if constexpr (std::is_same_v<T, Double>) {
    p.PropType = &DoubleTypeInfo();
  } else if constexpr (std::is_same_v<T, Currency>) {
    p.PropType = &CurrencyTypeInfo();
  } else if constexpr (std::is_same_v<T, String>) {
    p.PropType = &StringTypeInfo();
  } else if constexpr (std::is_same_v<T, AnsiString>) {
    p.PropType = &AnsiStringTypeInfo();
  } else if constexpr (std::is_same_v<T, Variant>) {
    p.PropType = &VariantTypeInfo();
  } else if constexpr (ObjectPointerType<T>) {
    using U = std::remove_cv_t<std::remove_pointer_t<T>>;
    p.PropType = &ClassTypeInfo<U>();
    p.PropClass = &U::StaticClass();
    p.Size = static_cast<Integer>(sizeof(TObject*));
  } else if constexpr (MethodPointerType<T>) {
    p.PropType = &MethodTypeInfo();
    p.Size = static_cast<Integer>(sizeof(TMethod));
  } else {
    static_assert(sizeof(T) == 0, "this type cannot be published");
  }
  p.Kind = p.PropType->Kind;
  p.OrdType = p.PropType->OrdType;
  p.FloatType = p.PropType->FloatType;
}

// Conversion between a value and the buffer form of TPropAccess.
template <class T>
void ToBuffer(const T& v, void* buf) {
  if constexpr (ObjectPointerType<T>)
    *static_cast<TObject**>(buf) = const_cast<std::remove_cv_t<std::remove_pointer_t<T>>*>(v);
  else if constexpr (MethodPointerType<T>)
    *static_cast<TMethod*>(buf) = v.AsTMethod();
  else if constexpr (std::is_same_v<T, bool>)
    *static_cast<Byte*>(buf) = v ? 1 : 0;
  else if constexpr (std::is_trivially_copyable_v<T>)
    std::memcpy(buf, &v, sizeof(T));
  else
    *static_cast<T*>(buf) = v;
}

template <class T>
T FromBuffer(const void* buf) {
  if constexpr (ObjectPointerType<T>)
    return static_cast<T>(*static_cast<TObject* const*>(buf));
  else if constexpr (MethodPointerType<T>)
    return T::FromTMethod(*static_cast<const TMethod*>(buf));
  else if constexpr (std::is_same_v<T, bool>)
    return *static_cast<const Byte*>(buf) != 0;
  else if constexpr (std::is_trivially_copyable_v<T>) {
    T v;
    std::memcpy(&v, buf, sizeof(T));
    return v;
  } else
    return *static_cast<const T*>(buf);
}

template <class C, class T, class G, class S>
class TMemberAccess final : public TPropAccess {
 public:
  TMemberAccess(G aGet, S aSet) : FGet(aGet), FSet(aSet) {}
  void Get(const TObject* aInstance, void* aBuffer) const override {
    const C* self = static_cast<const C*>(aInstance);
    ToBuffer<T>(std::invoke(FGet, *self), aBuffer);
  }
  void Set(TObject* aInstance, const void* aBuffer) const override {
    if constexpr (std::is_null_pointer_v<S>) {
      RaiseReadOnly(nullptr);
    } else {
      C* self = static_cast<C*>(aInstance);
      if constexpr (std::is_member_function_pointer_v<S>)
        std::invoke(FSet, *self, FromBuffer<T>(aBuffer));
      else
        std::invoke(FSet, *self) = FromBuffer<T>(aBuffer);
    }
  }
  bool CanWrite() const override { return !std::is_null_pointer_v<S>; }

 private:
  G FGet;
  S FSet;
};

TPropInfo& AddProperty(TPublishedTable& aTable, TPropInfo aInfo);

}  // namespace detail

// Refines a property just published.
template <class C>
class TPropBuilder {
 public:
  explicit TPropBuilder(TPropInfo& aInfo) : FInfo(aInfo) {}
  TPropBuilder& Default(Integer aValue) {
    FInfo.Default = aValue;
    return *this;
  }
  TPropBuilder& NoDefault() {
    FInfo.Default = TPropInfo::NoDefault;
    return *this;
  }
  TPropBuilder& Stored(bool aStored) {
    FInfo.StoredConst = aStored;
    FInfo.StoredProc = nullptr;
    return *this;
  }
  // Stored when the instance's function answers True.
  template <class K>
  TPropBuilder& Stored(bool (K::*aIsStored)() const) {
    FInfo.StoredProc = [aIsStored](const TObject* o) { return (static_cast<const C*>(o)->*aIsStored)(); };
    return *this;
  }
  // Names the property's type (TDateTime, Extended, an enumeration or set of another width...);
  // the stored C++ type must match its kind and size.
  TPropBuilder& As(const TTypeInfo& aType) {
    FInfo.PropType = &aType;
    FInfo.Kind = aType.Kind;
    FInfo.OrdType = aType.OrdType;
    FInfo.FloatType = aType.FloatType;
    return *this;
  }

 private:
  TPropInfo& FInfo;
};

template <class C>
class TPublisher {
 public:
  explicit TPublisher(TPublishedTable& aTable) : FTable(aTable) {}

  // Getter: a const member function or a field; setter: a member function taking the value, a
  // field, or nothing for a read-only property.
  template <class G, class S = std::nullptr_t>
  TPropBuilder<C> Property(String aName, G aGet, S aSet = nullptr) {
    using T = std::remove_cvref_t<std::invoke_result_t<G, const C&>>;
    TPropInfo p;
    p.Name = std::move(aName);
    detail::DescribeType<T>(p);
    p.DeclaringClass = &C::StaticClass();
    p.Access = std::make_shared<detail::TMemberAccess<C, T, G, S>>(aGet, aSet);
    return TPropBuilder<C>(detail::AddProperty(FTable, std::move(p)));
  }

  template <auto M>
  void PublishMethod(String aName) {
    void* code = reinterpret_cast<void*>(MakeMethod<M>(static_cast<C*>(nullptr)).Code());
    FTable.Methods.push_back(TPublishedMethod{std::move(aName), code});
  }

 private:
  TPublishedTable& FTable;
};

}  // namespace quillary

// The block of a class's published members; see the top of this file.
#define QUILLARY_PUBLISHED(b) static void QuillaryPublish(::quillary::TPublisher<QuillaryThis>& b)
// A property P read with P() and written with SetP(v).
#define QUILLARY_PROPERTY(b, P) b.Property(u"" #P, &QuillaryThis::P, &QuillaryThis::Set##P)
#define QUILLARY_PROPERTY_READONLY(b, P) b.Property(u"" #P, &QuillaryThis::P)
#define QUILLARY_METHOD(b, M) b.PublishMethod<&QuillaryThis::M>(u"" #M)
