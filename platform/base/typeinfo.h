// Run-time type information of enumerated and other ordinal types, standing in for the
// compiler-generated information of the original platform.
//
// Enumerations are declared once and yield their type information:
//   QUILLARY_ENUM(TkwUnitType, utScreenPixels, utInches, utMillimeters, utPrinterPixels, utMMThousandths);
//   const TTypeInfo& info = TypeInfoOf<TkwUnitType>();
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace quillary {

// The platform's type kinds, in their platform order.
enum TTypeKind : Byte {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
  tkWChar,
  tkLString,
  tkWString,
  tkVariant,
  tkArray,
  tkRecord,
  tkInterface,
  tkInt64,
  tkDynArray,
  tkUString,
  tkClassRef,
  tkPointer,
  tkProcedure,
};

// Storage of an ordinal type's values.
enum TOrdType : Byte { otSByte, otUByte, otSWord, otUWord, otSLong, otULong };

// Float kinds.
enum TFloatType : Byte { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

struct TTypeInfo {
  TTypeKind Kind = tkUnknown;
  String Name;
  TOrdType OrdType = otUByte;
  TFloatType FloatType = ftDouble;  // for tkFloat
  Integer MinValue = 0;
  Integer MaxValue = -1;
  std::vector<String> Names;         // value names of an enumeration, in ordinal order
  const TTypeInfo* CompType = nullptr;  // the element type of a set

  bool IsEnumeration() const { return Kind == tkEnumeration; }
};

using PTypeInfo = const TTypeInfo*;

// The value name of an ordinal of an enumerated type; empty outside its range.
String GetEnumName(const TTypeInfo& aInfo, Integer aOrd);
// The ordinal of a value name, ignoring ASCII case; -1 when the type has no such value.
Integer GetEnumValue(const TTypeInfo& aInfo, std::u16string_view aName);

// The platform's Boolean: an enumeration named "Boolean" with the values False and True.
const TTypeInfo& BooleanTypeInfo();

namespace detail {
// Builds an enumeration's information from the stringified list of its value names.
TTypeInfo MakeEnumTypeInfo(const char* aName, const char* aValueList);
}  // namespace detail

template <class T>
const TTypeInfo& TypeInfoOf() {
  return QuillaryTypeInfo(static_cast<T*>(nullptr));
}

template <>
inline const TTypeInfo& TypeInfoOf<bool>() {
  return BooleanTypeInfo();
}

}  // namespace quillary

// Declares an unscoped one-byte enumeration (values from 0 in order) and its type information.
#define QUILLARY_ENUM(Name, ...)                                                      \
  enum Name : std::uint8_t { __VA_ARGS__ };                                           \
  inline const ::quillary::TTypeInfo& QuillaryTypeInfo(Name*) {                       \
    static const ::quillary::TTypeInfo info = ::quillary::detail::MakeEnumTypeInfo(#Name, #__VA_ARGS__); \
    return info;                                                                      \
  }
