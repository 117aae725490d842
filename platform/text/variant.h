// Variant: a tagged value with the platform's type codes, conversions, arithmetic and comparison.
//
//   Variant a = 5, b = u"7";
//   a + b              -> Double 12 (the text is read as a number)
//   Variant(u"x") + u"y"  -> "xy"
//   a + Null()         -> Null
//   VarToStr(Null())   -> ""
//
// Rules of mixed operations. Each operand has a kind: integer (the sized integer types), float
// (Single, Double), currency, text (OleStr, String, UString), Boolean or date. Two kinds meet as
//
//                integer   float     currency  text      Boolean   date
//     integer    integer   float     currency  float     integer   date
//     float      float     float     currency  float     float     date
//     currency   currency  currency  currency  currency  currency  date
//     text       float     float     currency  text      Boolean   date
//     Boolean    integer   float     currency  Boolean   Boolean   date
//     date       date      date      date      date      date      date
//
// and both operands are converted to the kind the table names. Text with text concatenates for +
// and compares by the locale's order (case-sensitive); for other operators it is read as numbers.
// Boolean with Boolean gives a Boolean for and/or/xor and is counted as -1 (True) and 0 (False) by
// the other operators. Integer results are Integer while they fit in 32 bits and neither operand is
// a 64-bit integer, else Int64 (UInt64 past the Int64 range); "/" always divides as floats.
// div, mod, and, or and xor on numbers that are no integers round them to integers first.
//
// Null: any operation with a Null operand gives Null. In comparisons Null equals only Null and
// sorts before every other value. Empty stands for the other operand's zero, empty text or False;
// two Empty operands count as the integer 0.
//
// A value that cannot be converted raises EVariantTypeCastError, a number out of the target's
// range EVariantOverflowError; division by zero raises EZeroDivide (float) or EDivByZero (div, mod).
#pragma once

#include <string_view>

#include "platform/base/types.h"

namespace quillary {

using TVarType = Word;

inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varSmallint = 0x0002;
inline constexpr TVarType varInteger = 0x0003;
inline constexpr TVarType varSingle = 0x0004;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007;
inline constexpr TVarType varOleStr = 0x0008;
inline constexpr TVarType varDispatch = 0x0009;
inline constexpr TVarType varError = 0x000A;
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varVariant = 0x000C;
inline constexpr TVarType varUnknown = 0x000D;
inline constexpr TVarType varShortInt = 0x0010;
inline constexpr TVarType varByte = 0x0011;
inline constexpr TVarType varWord = 0x0012;
inline constexpr TVarType varLongWord = 0x0013;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varUInt64 = 0x0015;
inline constexpr TVarType varStrArg = 0x0048;
inline constexpr TVarType varString = 0x0100;
inline constexpr TVarType varAny = 0x0101;
inline constexpr TVarType varUString = 0x0102;
inline constexpr TVarType varTypeMask = 0x0FFF;
inline constexpr TVarType varArray = 0x2000;
inline constexpr TVarType varByRef = 0x4000;

enum TVariantRelationship : Byte { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

class Variant {
 public:
  Variant() noexcept : FType(varEmpty), FInt(0) {}
  Variant(bool aValue) : FType(varBoolean), FInt(aValue ? 1 : 0) {}
  Variant(signed char aValue) : FType(varShortInt), FInt(aValue) {}
  Variant(unsigned char aValue) : FType(varByte), FInt(aValue) {}
  Variant(short aValue) : FType(varSmallint), FInt(aValue) {}
  Variant(unsigned short aValue) : FType(varWord), FInt(aValue) {}
  Variant(int aValue) : FType(varInteger), FInt(aValue) {}
  Variant(unsigned aValue) : FType(varLongWord), FInt(aValue) {}
  Variant(long aValue) : FType(varInt64), FInt(aValue) {}
  Variant(long long aValue) : FType(varInt64), FInt(aValue) {}
  Variant(unsigned long aValue) : FType(varUInt64), FInt(static_cast<Int64>(aValue)) {}
  Variant(unsigned long long aValue) : FType(varUInt64), FInt(static_cast<Int64>(aValue)) {}
  Variant(float aValue) : FType(varSingle), FFloat(aValue) {}
  Variant(double aValue) : FType(varDouble), FFloat(aValue) {}
  Variant(Currency aValue) : FType(varCurrency), FInt(aValue.Value) {}
  Variant(const String& aValue) : FType(varUString), FInt(0), FText(aValue) {}
  Variant(String&& aValue) : FType(varUString), FInt(0), FText(std::move(aValue)) {}
  Variant(std::u16string_view aValue) : FType(varUString), FInt(0), FText(aValue) {}
  Variant(const Char* aValue) : FType(varUString), FInt(0), FText(aValue ? aValue : u"") {}
  Variant(Char aValue) : FType(varUString), FInt(0), FText(1, aValue) {}
  // UTF-8 text: an 8-bit string variant (varString) holding the decoded text.
  Variant(const AnsiString& aValue);
  Variant(const char* aValue);
  Variant(char) = delete;  // neither a number nor a text: say which

  static Variant FromDate(TDateTime aValue);
  static Variant MakeNull();
  // A text variant of type varOleStr, varString or varUString.
  static Variant FromText(std::u16string_view aText, TVarType aType);

  TVarType VarType() const { return FType; }
  bool IsEmpty() const { return FType == varEmpty; }
  bool IsNull() const { return FType == varNull; }

  // Conversions (see the rules above); Empty converts to 0, "", False; Null raises.
  Integer AsInteger() const;
  Int64 AsInt64() const;
  UInt64 AsUInt64() const;
  Double AsDouble() const;
  Currency AsCurrency() const;
  bool AsBoolean() const;
  String AsString() const;
  TDateTime AsDateTime() const;

  // The operators are found only for Variant operands, so that no other type's arithmetic turns
  // into variant arithmetic by conversion.
  friend Variant operator+(const Variant& a, const Variant& b);
  friend Variant operator-(const Variant& a, const Variant& b);
  friend Variant operator*(const Variant& a, const Variant& b);
  friend Variant operator/(const Variant& a, const Variant& b);
  friend Variant operator%(const Variant& a, const Variant& b);  // mod
  friend Variant operator&(const Variant& a, const Variant& b);  // and
  friend Variant operator|(const Variant& a, const Variant& b);  // or
  friend Variant operator^(const Variant& a, const Variant& b);  // xor
  friend Variant operator-(const Variant& a);
  friend Variant operator!(const Variant& a);  // not: logical for Booleans, bitwise for integers
  friend Variant& operator+=(Variant& a, const Variant& b) { return a = a + b; }
  friend Variant& operator-=(Variant& a, const Variant& b) { return a = a - b; }

  friend bool operator==(const Variant& a, const Variant& b);
  friend bool operator<(const Variant& a, const Variant& b);
  friend bool operator>(const Variant& a, const Variant& b) { return b < a; }
  friend bool operator<=(const Variant& a, const Variant& b) { return a < b || a == b; }
  friend bool operator>=(const Variant& a, const Variant& b) { return b <= a; }

 private:
  friend struct VariantAccess;
  TVarType FType;
  union {
    Int64 FInt;     // integers (UInt64 by its bits), Boolean 0/1, currency amount x 10000
    double FFloat;  // Single, Double, Date
  };
  String FText;
};

Variant Null();
Variant Unassigned();

Variant VarIntDiv(const Variant& a, const Variant& b);  // div

inline TVarType VarType(const Variant& v) {
  return v.VarType();
}
inline bool VarIsNull(const Variant& v) {
  return v.IsNull();
}
inline bool VarIsEmpty(const Variant& v) {
  return v.IsEmpty();
}
bool VarIsStr(const Variant& v);
// The value's text; Null (and Empty) give the empty text.
String VarToStr(const Variant& v);
TDateTime VarToDateTime(const Variant& v);
Variant VarFromDateTime(TDateTime aValue);
// The value converted to the given type code.
Variant VarAsType(const Variant& v, TVarType aType);
// Equal, less, greater; Empty only equals Empty and Null only Null (else "not equal").
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
String VarTypeAsText(TVarType aType);

namespace SysConst {
inline constexpr const Char* SVarTypeCouldNotConvert =
    u"Could not convert variant of type (%s) into type (%s)";
inline constexpr const Char* SVarTypeRangeCheck2 =
    u"Range check error while converting variant of type (%s) into type (%s)";
inline constexpr const Char* SVarOverflow = u"Variant overflow";
inline constexpr const Char* SVarInvalidOp = u"Invalid variant operation";
}  // namespace SysConst

}  // namespace quillary
