/*
 * Converts, combines and compares tagged values whose operands may have different types. A type
 * code is first reduced to a kind, and OperationKind picks the kind in which two operands meet.
 * The To... converters then read both operands as that kind, and the result is wrapped in a new
 * Variant whose type follows from the kind and the size of the value. Null is settled before any
 * conversion: BinaryOp returns it, the comparison operators order it themselves, and the As...
 * methods raise a cast error. Numbers and dates share one union in the Variant, so the type code
 * must be checked before a field is read.
 */
#include "platform/text/variant.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "platform/base/exceptions.h"
#include "platform/base/strings.h"
#include "platform/text/currency.h"
#include "platform/text/datetime.h"
#include "platform/text/math.h"
#include "platform/text/numbers.h"

namespace quillary {

using Int128 = __int128;

// The kinds that meet in mixed operations (see the table in the header).
enum class Kind : Byte { Empty, Null, Int, Float, Cur, Str, Bool, Date, Other };

struct VariantAccess {
  static Int64& I(Variant& v) { return v.FInt; }
  static Int64 I(const Variant& v) { return v.FInt; }
  static double& F(Variant& v) { return v.FFloat; }
  static double F(const Variant& v) { return v.FFloat; }
  static const String& T(const Variant& v) { return v.FText; }
  static String& T(Variant& v) { return v.FText; }
  static void SetType(Variant& v, TVarType t) { v.FType = t; }
};

namespace {

using VA = VariantAccess;

// The whole code is compared, so one with the array or by-reference flag set falls to Other, as do
// Dispatch, Error and the like.
Kind KindOf(TVarType t) {
  switch (t) {
    case varEmpty:
      return Kind::Empty;
    case varNull:
      return Kind::Null;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64:
      return Kind::Int;
    case varSingle:
    case varDouble:
      return Kind::Float;
    case varCurrency:
      return Kind::Cur;
    case varOleStr:
    case varString:
    case varUString:
      return Kind::Str;
    case varBoolean:
      return Kind::Bool;
    case varDate:
      return Kind::Date;
    default:
      return Kind::Other;
  }
}

Kind KindOf(const Variant& v) {
  return KindOf(v.VarType());
}

// LongWord does not count as wide although it can exceed Integer: LongWord 4000000000 plus 0
// becomes Int64 only because the sum does not fit in 32 bits.
bool IsWide(TVarType t) {
  return t == varInt64 || t == varUInt64;
}

// Being [[noreturn]], this and RangeError may end a switch branch in the converters without a
// return value.
[[noreturn]] void CastError(TVarType aFrom, TVarType aTo) {
  throw EVariantTypeCastError(SysConst::SVarTypeCouldNotConvert, {VarTypeAsText(aFrom), VarTypeAsText(aTo)});
}

[[noreturn]] void RangeError(TVarType aFrom, TVarType aTo) {
  throw EVariantOverflowError(SysConst::SVarTypeRangeCheck2, {VarTypeAsText(aFrom), VarTypeAsText(aTo)});
}

// "True" and "False" in any letter case, or a number (non-zero is True).
bool TextToBool(std::u16string_view aText, bool& aValue) {
  // The words are tried before the number, so "0" gives False and "2.5" True. On failure aValue is
  // left untouched.
  const String t = Trim(aText);
  if (SameText(t, u"True")) {
    aValue = true;
    return true;
  }
  if (SameText(t, u"False")) {
    aValue = false;
    return true;
  }
  Extended d;
  if (TryStrToFloat(t, d)) {
    aValue = d != 0;
    return true;
  }
  return false;
}

Int128 IntOf(const Variant& v) {
  // UInt64 is stored by its bits in a signed field. Without the unsigned cast before widening,
  // 18446744073709551615 would be read as -1.
  return v.VarType() == varUInt64 ? static_cast<Int128>(static_cast<UInt64>(VA::I(v))) : VA::I(v);
}

// A float rounded (halves to even) to an integer of at most 64 bits (signed or unsigned).
Int128 RoundFloat(double d, TVarType aFrom, TVarType aTo) {
  if (!std::isfinite(d)) CastError(aFrom, aTo);
  const double r = std::nearbyint(d);
  // The bounds are -2^63 and 2^64, both exact as doubles. The upper one is excluded because 2^64
  // itself no longer fits in UInt64; narrower targets are checked later by IntegralAs.
  if (r < -9223372036854775808.0 || r >= 18446744073709551616.0) RangeError(aFrom, aTo);
  // Two casts are needed: values from 2^63 up overflow Int64, and negative ones cannot go through
  // UInt64.
  return r < 0 ? static_cast<Int128>(static_cast<Int64>(r)) : static_cast<Int128>(static_cast<UInt64>(r));
}

// The value as an integer, before the target's range is checked.
Int128 ToIntegral(const Variant& v, TVarType aTo) {
  switch (KindOf(v)) {
    case Kind::Empty:
      return 0;
    case Kind::Int:
      return IntOf(v);
    case Kind::Bool:
      return VA::I(v) ? -1 : 0;
    case Kind::Float:
    case Kind::Date:
      return RoundFloat(VA::F(v), v.VarType(), aTo);
    case Kind::Cur: {
      const Int64 raw = VA::I(v);
      // Division truncates toward zero, so r has the sign of raw. Amount 2.5 is raw 25000: q = 2,
      // r = 5000, and the even q stays 2. Amount -3.5 is raw -35000: q = -3, r = -5000, and the
      // odd q moves to -4.
      Int64 q = raw / 10000, r = raw % 10000;
      // Halves to even.
      if (r > 5000 || (r == 5000 && (q & 1))) ++q;
      if (r < -5000 || (r == -5000 && (q & 1))) --q;
      return q;
    }
    case Kind::Str: {
      const String& t = VA::T(v);
      Int64 i;
      // The integer parser goes first because a double holds integers exactly only up to 2^53.
      // Text such as "2.5" then goes through the float and rounds to 2.
      if (TryStrToInt64(t, i)) return i;
      Extended d;
      if (TryStrToFloat(t, d)) return RoundFloat(d, v.VarType(), aTo);
      bool b;
      // Number texts have already been taken above, so only "True" and "False" can still match
      // here.
      if (TextToBool(t, b)) return b ? -1 : 0;
      CastError(v.VarType(), aTo);
    }
    default:
      CastError(v.VarType(), aTo);
  }
}

// Checks the range in 128 bits, where the limits of both Int64 and UInt64 can be held, so -1 to
// UInt64 is a range error and does not wrap. Rounding comes first: 255.4 fits a Byte, 255.5 rounds
// to 256 and does not.
template <class T>
T IntegralAs(const Variant& v, TVarType aTo) {
  const Int128 i = ToIntegral(v, aTo);
  if (i < static_cast<Int128>(std::numeric_limits<T>::min()) ||
      i > static_cast<Int128>(std::numeric_limits<T>::max()))
    RangeError(v.VarType(), aTo);
  return static_cast<T>(i);
}

double ToDouble(const Variant& v, TVarType aTo) {
  switch (KindOf(v)) {
    case Kind::Empty:
      return 0;
    case Kind::Int:
      // 64-bit integers beyond 2^53 may lose their low digits here.
      return static_cast<double>(IntOf(v));
    case Kind::Bool:
      return VA::I(v) ? -1 : 0;
    case Kind::Float:
    case Kind::Date:
      return VA::F(v);
    case Kind::Cur:
      return CurrencyToDouble(Currency::FromRaw(VA::I(v)));
    case Kind::Str: {
      Extended d;
      if (TryStrToFloat(VA::T(v), d)) return d;
      bool b;
      if (TextToBool(VA::T(v), b)) return b ? -1 : 0;
      CastError(v.VarType(), aTo);
    }
    default:
      CastError(v.VarType(), aTo);
  }
}

// The largest Int64, 9223372036854775807, divided by the currency scale of 10000.
constexpr double kCurrencyLimit = 922337203685477.5807;

// Tests the value before converting it, so that the error names the source type: NaN and
// infinities are cast errors, too large amounts range errors.
Currency DoubleAsCurrency(double d, TVarType aFrom) {
  if (!std::isfinite(d)) CastError(aFrom, varCurrency);
  if (std::fabs(d) > kCurrencyLimit) RangeError(aFrom, varCurrency);
  return DoubleToCurrency(d);
}

Currency ToCurrency(const Variant& v) {
  switch (KindOf(v)) {
    case Kind::Empty:
      return Currency{};
    case Kind::Int: {
      const Int128 i = IntOf(v);
      // 922337203685477 times 10000 is 9223372036854770000, which still fits in Int64; one more
      // whole unit would overflow the multiplication below.
      if (i > 922337203685477 || i < -922337203685477) RangeError(v.VarType(), varCurrency);
      return Currency::FromRaw(static_cast<Int64>(i) * 10000);
    }
    case Kind::Bool:
      return Currency::FromRaw(VA::I(v) ? -10000 : 0);
    case Kind::Float:
    case Kind::Date:
      return DoubleAsCurrency(VA::F(v), v.VarType());
    case Kind::Cur:
      return Currency::FromRaw(VA::I(v));
    case Kind::Str: {
      Currency c;
      // Currency text is read directly first, so that its decimals need not pass through a double;
      // the float and the Boolean words are fallbacks.
      if (TryStrToCurr(VA::T(v), c)) return c;
      Extended d;
      if (TryStrToFloat(VA::T(v), d)) return DoubleAsCurrency(d, v.VarType());
      bool b;
      if (TextToBool(VA::T(v), b)) return Currency::FromRaw(b ? -10000 : 0);
      CastError(v.VarType(), varCurrency);
    }
    default:
      CastError(v.VarType(), varCurrency);
  }
}

// Tests the stored value without rounding, so 0.4 and the currency amount 0.0001 are True. NaN is
// True as well, since it differs from 0.
bool ToBoolean(const Variant& v) {
  switch (KindOf(v)) {
    case Kind::Empty:
      return false;
    case Kind::Int:
    case Kind::Bool:
    case Kind::Cur:
      return VA::I(v) != 0;
    case Kind::Float:
    case Kind::Date:
      return VA::F(v) != 0;
    case Kind::Str: {
      bool b;
      if (TextToBool(VA::T(v), b)) return b;
      CastError(v.VarType(), varBoolean);
    }
    default:
      CastError(v.VarType(), varBoolean);
  }
}

// Switches on the exact type and not on the kind, because Single differs from Double in its digits
// and UInt64 from the signed integers in how its bits are read. Null ends in the cast error.
String ToText(const Variant& v, TVarType aTo) {
  switch (v.VarType()) {
    case varEmpty:
      return String();
    case varBoolean:
      return VA::I(v) ? u"True" : u"False";
    case varSingle:
      // Seven digits hide what widening to double adds: Single 0.1 is held as 0.10000000149 and
      // shows as "0.1".
      return FloatToStrF(VA::F(v), ffGeneral, 7, 0);
    case varDouble:
      return FloatToStr(VA::F(v));
    case varCurrency:
      return CurrToStr(Currency::FromRaw(VA::I(v)));
    case varDate:
      return DateTimeToStr(VA::F(v));
    case varUInt64:
      return UIntToStr(static_cast<UInt64>(VA::I(v)));
    default:
      if (KindOf(v) == Kind::Int) return IntToStr(VA::I(v));
      if (KindOf(v) == Kind::Str) return VA::T(v);
      CastError(v.VarType(), aTo);
  }
}

// Text is read only as a date and time, with no fallback to a number; numeric kinds are taken as
// the date value as they stand, if finite.
TDateTime ToDate(const Variant& v) {
  switch (KindOf(v)) {
    case Kind::Empty:
      return 0;
    case Kind::Str: {
      TDateTime d;
      if (TryStrToDateTime(VA::T(v), d)) return d;
      CastError(v.VarType(), varDate);
    }
    case Kind::Int:
    case Kind::Bool:
    case Kind::Float:
    case Kind::Cur: {
      const double d = ToDouble(v, varDate);
      if (!std::isfinite(d)) CastError(v.VarType(), varDate);
      return d;
    }
    case Kind::Date:
      return VA::F(v);
    default:
      CastError(v.VarType(), varDate);
  }
}

// Builds a Double and then changes only the type code, so t must be varSingle, varDouble or
// varDate, the types that use the float field.
Variant MakeFloat(double d, TVarType t) {
  Variant r(d);
  VA::SetType(r, t);
  return r;
}

// An integer result as Integer when it fits and no operand was 64-bit, else Int64 or UInt64.
Variant MakeIntegral(Int128 i, bool wide) {
  // Integer 2147483647 + 1 gives Int64 2147483648, and Int64 1 + 1 stays Int64. UInt64 appears
  // only past the Int64 range, so UInt64 5 + 1 comes back as Int64 6.
  if (!wide && i >= INT32_MIN && i <= INT32_MAX) return Variant(static_cast<Integer>(i));
  if (i >= INT64_MIN && i <= INT64_MAX) return Variant(static_cast<Int64>(i));
  if (i >= 0 && i <= static_cast<Int128>(UINT64_MAX)) return Variant(static_cast<UInt64>(i));
  throw EVariantOverflowError(String(SysConst::SVarOverflow));
}

// Finite operands with an infinite result: the float overflow the platform raises.
double CheckedFloat(double r, double a, double b) {
  // An operand that is already infinite or NaN passes its result on without an exception: INF -
  // INF gives NaN.
  if (!std::isfinite(r) && std::isfinite(a) && std::isfinite(b)) throw EOverflow(String(SysConst::SOverflow));
  return r;
}

// The order of the tests is the precedence. Other beats Null, so Null with an unsupported type is
// an error and not Null; date beats currency, and currency beats the rest.
Kind OperationKind(Kind a, Kind b) {
  // Empty takes the other operand's kind; two of them count as integers.
  if (a == Kind::Empty) a = b == Kind::Empty ? Kind::Int : b;
  if (b == Kind::Empty) b = a;
  if (a == Kind::Other || b == Kind::Other) return Kind::Other;
  if (a == Kind::Null || b == Kind::Null) return Kind::Null;
  if (a == Kind::Date || b == Kind::Date) return Kind::Date;
  if (a == Kind::Cur || b == Kind::Cur) return Kind::Cur;
  if (a == b) return a;
  if (a == Kind::Float || b == Kind::Float) return Kind::Float;
  // Integer with text: float; integer with Boolean: integer; text with Boolean: Boolean.
  if (a == Kind::Int || b == Kind::Int) return (a == Kind::Str || b == Kind::Str) ? Kind::Float : Kind::Int;
  return Kind::Bool;
}

enum class Op : Byte { Add, Sub, Mul, Div, IntDiv, Mod, And, Or, Xor };

[[noreturn]] void InvalidOp() {
  throw EVariantInvalidOpError(String(SysConst::SVarInvalidOp));
}

// Called only when the operands meet as text, so at most one of them is Empty, and the result then
// takes the other's type. Two different text types give varUString.
TVarType TextResultType(const Variant& a, const Variant& b) {
  if (a.VarType() == b.VarType()) return a.VarType();
  if (a.IsEmpty()) return b.VarType();
  if (b.IsEmpty()) return a.VarType();
  return varUString;
}

// Works in 128 bits so that Int64 and UInt64 operands mix without overflow; MakeIntegral then
// picks the result type. The operands may be of any convertible kind and are rounded: 7.5 mod 3 is
// 8 mod 3, which is 2.
Variant IntegerOp(Op op, const Variant& a, const Variant& b) {
  const bool wide = IsWide(a.VarType()) || IsWide(b.VarType());
  const Int128 x = ToIntegral(a, varInt64);
  const Int128 y = ToIntegral(b, varInt64);
  switch (op) {
    case Op::Add:
      return MakeIntegral(x + y, wide);
    case Op::Sub:
      return MakeIntegral(x - y, wide);
    case Op::Mul: {
      // Both fit in 65 bits, so the product fits in 130 bits only when small; check first.
      const Int128 limit = static_cast<Int128>(UINT64_MAX);
      // Dividing the limit avoids an overflow of the 128-bit product itself. For 2^32 * 2^32, the
      // limit divided by 2^32 is 2^32 - 1, less than x, so it raises; 2^32 * 2^31 passes and
      // becomes UInt64 2^63. Testing y for zero first keeps the division valid.
      if (x != 0 && y != 0 && ((x < 0 ? -x : x) > limit / (y < 0 ? -y : y)))
        throw EVariantOverflowError(String(SysConst::SVarOverflow));
      return MakeIntegral(x * y, wide);
    }
    case Op::IntDiv:
      if (y == 0) throw EDivByZero(String(SysConst::SDivByZero));
      // Truncates toward zero: -7 div 2 is -3, and the matching -7 mod 2 is -1, with the sign of
      // the dividend.
      return MakeIntegral(x / y, wide);
    case Op::Mod:
      if (y == 0) throw EDivByZero(String(SysConst::SDivByZero));
      return MakeIntegral(x % y, wide);
    case Op::And:
      return MakeIntegral(static_cast<Int128>(static_cast<Int64>(x) & static_cast<Int64>(y)), wide);
    case Op::Or:
      return MakeIntegral(static_cast<Int128>(static_cast<Int64>(x) | static_cast<Int64>(y)), wide);
    case Op::Xor:
      return MakeIntegral(static_cast<Int128>(static_cast<Int64>(x) ^ static_cast<Int64>(y)), wide);
    // BinaryOp handles "/" as a float division before it gets here.
    case Op::Div:
      break;
  }
  InvalidOp();
}

// Settles the cases in a fixed order: unsupported types, Null, logical operators on Booleans,
// integer operators, and last the arithmetic of the common kind. Null must return before the
// converters, which would raise a cast error on it.
Variant BinaryOp(Op op, const Variant& a, const Variant& b) {
  const Kind kind = OperationKind(KindOf(a), KindOf(b));
  if (kind == Kind::Other) InvalidOp();
  if (kind == Kind::Null) return Null();
  // Text with Boolean also meets here, so "True" and False are combined as Booleans. Two integers,
  // or an integer with a Boolean, go on to the bitwise form.
  if (kind == Kind::Bool && (op == Op::And || op == Op::Or || op == Op::Xor)) {
    const bool x = ToBoolean(a), y = ToBoolean(b);
    return Variant(op == Op::And ? (x && y) : op == Op::Or ? (x || y) : (x != y));
  }
  // Must stand before the switch on kind, since these operators work on integers even when the
  // operands are floats, currency, dates or text.
  if (op == Op::IntDiv || op == Op::Mod || op == Op::And || op == Op::Or || op == Op::Xor)
    return IntegerOp(op, a, b);
  switch (kind) {
    case Kind::Str:
      // Only + joins texts; for the others both are read as numbers, so "6" * "7" gives Double 42.
      // An Empty operand adds the empty text.
      if (op == Op::Add)
        return Variant::FromText(ToText(a, varUString) + ToText(b, varUString), TextResultType(a, b));
      [[fallthrough]];
    case Kind::Float:
    case Kind::Date: {
      // With a date, a text operand is read as a date and time.
      const TVarType t = kind == Kind::Date ? varDate : varDouble;
      const double x = kind == Kind::Date ? ToDate(a) : ToDouble(a, t);
      const double y = kind == Kind::Date ? ToDate(b) : ToDouble(b, t);
      double r;
      switch (op) {
        case Op::Add:
          r = CheckedFloat(x + y, x, y);
          break;
        case Op::Sub:
          r = CheckedFloat(x - y, x, y);
          break;
        case Op::Mul:
          r = CheckedFloat(x * y, x, y);
          break;
        // Only Op::Div is left here, as in the currency switch below, because the integer and
        // bitwise operators returned earlier.
        default:
          r = FloatDiv(x, y);
          break;
      }
      return MakeFloat(r, t);
    }
    case Kind::Cur: {
      // A float operand is cut to currency precision before the operation: currency 2 times
      // 0.12341 is 2 * 0.1234 = 0.2468.
      const Currency x = ToCurrency(a), y = ToCurrency(b);
      switch (op) {
        case Op::Add:
          return Variant(x + y);
        case Op::Sub:
          return Variant(x - y);
        case Op::Mul:
          return Variant(x * y);
        default:
          return Variant(x / y);
      }
    }
    default:  // integers and Booleans
      // 7 / 2 gives 3.5 even for integers, and True / 2 gives -0.5.
      if (op == Op::Div)
        return MakeFloat(FloatDiv(ToDouble(a, varDouble), ToDouble(b, varDouble)), varDouble);
      return IntegerOp(op, a, b);
  }
}

enum class Order : Byte { Less, Equal, Greater, Unordered };

// Falls through to Unordered when no test holds, which happens with NaN. The comparison operators
// <, ==, <=, > and >= are then all false.
template <class T>
Order OrderOf(const T& x, const T& y) {
  if (x < y) return Order::Less;
  if (y < x) return Order::Greater;
  if (x == y) return Order::Equal;
  return Order::Unordered;
}

// Both operands non-Null.
Order Compare(const Variant& a, const Variant& b) {
  // A single Empty takes on the other side's kind, so it equals 0, "" and False.
  if (a.IsEmpty() && b.IsEmpty()) return Order::Equal;
  const Kind ka = KindOf(a), kb = KindOf(b);
  const Kind kind = OperationKind(ka, kb);
  switch (kind) {
    case Kind::Int:
      // Compared in 128 bits, so Int64 -1 is less than any UInt64. Booleans count as -1 here: True
      // equals the integer -1 and not 1.
      return OrderOf(ToIntegral(a, varInt64), ToIntegral(b, varInt64));
    case Kind::Cur:
      // A float compares as a float, so that a large one raises no currency overflow.
      if (ka == Kind::Float || kb == Kind::Float)
        return OrderOf(ToDouble(a, varDouble), ToDouble(b, varDouble));
      return OrderOf(ToCurrency(a).Value, ToCurrency(b).Value);
    case Kind::Float:
      return OrderOf(ToDouble(a, varDouble), ToDouble(b, varDouble));
    case Kind::Date:
      return OrderOf(ToDate(a), ToDate(b));
    case Kind::Bool:
      return OrderOf(ToBoolean(a), ToBoolean(b));
    case Kind::Str: {
      const int r = AnsiCompareStr(ToText(a, varUString), ToText(b, varUString));
      return r < 0 ? Order::Less : r > 0 ? Order::Greater : Order::Equal;
    }
    default:
      InvalidOp();
  }
}

}  // namespace

// ---- Variant ----

Variant::Variant(const AnsiString& aValue) : FType(varString), FInt(0), FText(UTF8ToString(aValue)) {}
// A null pointer gives an empty text of type varString, not an Empty variant.
Variant::Variant(const char* aValue)
    : FType(varString), FInt(0), FText(aValue ? UTF8ToString(aValue) : String()) {}

Variant Variant::FromDate(TDateTime aValue) {
  return MakeFloat(aValue, varDate);
}

Variant Variant::MakeNull() {
  Variant r;
  r.FType = varNull;
  return r;
}

// Any type code other than the three text types is ignored, and the result stays varUString.
Variant Variant::FromText(std::u16string_view aText, TVarType aType) {
  Variant r(aText);
  if (aType == varOleStr || aType == varString || aType == varUString) r.FType = aType;
  return r;
}

// Rounds halves to even before the range check: 2.5 gives 2, while 3000000000 raises
// EVariantOverflowError.
Integer Variant::AsInteger() const {
  if (IsNull()) CastError(FType, varInteger);
  return IntegralAs<Integer>(*this, varInteger);
}

Int64 Variant::AsInt64() const {
  if (IsNull()) CastError(FType, varInt64);
  return IntegralAs<Int64>(*this, varInt64);
}

UInt64 Variant::AsUInt64() const {
  if (IsNull()) CastError(FType, varUInt64);
  return IntegralAs<UInt64>(*this, varUInt64);
}

Double Variant::AsDouble() const {
  if (IsNull()) CastError(FType, varDouble);
  return ToDouble(*this, varDouble);
}

Currency Variant::AsCurrency() const {
  if (IsNull()) CastError(FType, varCurrency);
  return ToCurrency(*this);
}

bool Variant::AsBoolean() const {
  if (IsNull()) CastError(FType, varBoolean);
  return ToBoolean(*this);
}

String Variant::AsString() const {
  if (IsNull()) CastError(FType, varUString);
  return ToText(*this, varUString);
}

TDateTime Variant::AsDateTime() const {
  if (IsNull()) CastError(FType, varDate);
  return ToDate(*this);
}

// Null is settled first because Compare accepts only non-Null operands. Compare may raise: the
// text "abc" against an integer is read as a number and fails with a cast error. Sorting values of
// mixed types must reckon with that.
bool operator==(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  return Compare(a, b) == Order::Equal;
}

bool operator<(const Variant& a, const Variant& b) {
  // Null is less than anything but another Null, which keeps the order strict.
  if (a.IsNull()) return !b.IsNull();
  if (b.IsNull()) return false;
  return Compare(a, b) == Order::Less;
}

Variant Null() {
  return Variant::MakeNull();
}
Variant Unassigned() {
  return Variant();
}

Variant operator+(const Variant& a, const Variant& b) {
  return BinaryOp(Op::Add, a, b);
}
Variant operator-(const Variant& a, const Variant& b) {
  return BinaryOp(Op::Sub, a, b);
}
Variant operator*(const Variant& a, const Variant& b) {
  return BinaryOp(Op::Mul, a, b);
}
Variant operator/(const Variant& a, const Variant& b) {
  return BinaryOp(Op::Div, a, b);
}
Variant operator%(const Variant& a, const Variant& b) {
  return BinaryOp(Op::Mod, a, b);
}
Variant operator&(const Variant& a, const Variant& b) {
  return BinaryOp(Op::And, a, b);
}
Variant operator|(const Variant& a, const Variant& b) {
  return BinaryOp(Op::Or, a, b);
}
Variant operator^(const Variant& a, const Variant& b) {
  return BinaryOp(Op::Xor, a, b);
}
// Truncating counterpart of operator/: 7 and 2 give 3 here and 3.5 there.
Variant VarIntDiv(const Variant& a, const Variant& b) {
  return BinaryOp(Op::IntDiv, a, b);
}

Variant operator-(const Variant& a) {
  switch (KindOf(a)) {
    case Kind::Empty:
    case Kind::Null:
      return a;
    case Kind::Int:
      // The value is negated in 128 bits, so the lowest Integer gives Int64 2147483648 and the
      // lowest Int64 gives UInt64 9223372036854775808.
      return MakeIntegral(-IntOf(a), IsWide(a.VarType()));
    case Kind::Bool:
      // True counts as -1, so its negative is the Integer 1.
      return Variant(VA::I(a) ? 1 : 0);
    case Kind::Float:
    case Kind::Date:
      return MakeFloat(-VA::F(a), a.VarType());
    case Kind::Cur:
      return Variant(-Currency::FromRaw(VA::I(a)));
    case Kind::Str:
      return Variant(-ToDouble(a, varDouble));
    default:
      InvalidOp();
  }
}

Variant operator!(const Variant& a) {
  switch (KindOf(a)) {
    case Kind::Null:
      return a;
    case Kind::Empty:
      // Empty counts as the integer 0, whose inverted bits are -1.
      return Variant(-1);
    case Kind::Bool:
      return Variant(VA::I(a) == 0);
    case Kind::Str: {
      Int64 i;
      // Integer text is inverted bitwise, so "5" gives -6. Other text is negated as a Boolean:
      // both "True" and "2.5" give False.
      if (!TryStrToInt64(VA::T(a), i)) return Variant(!ToBoolean(a));
      return MakeIntegral(~i, i < INT32_MIN || i > INT32_MAX);
    }
    case Kind::Other:
      InvalidOp();
    // Floats, dates and currency are rounded to an integer first: 2.5 becomes 2 and gives -3.
    default: {
      const Int64 i = static_cast<Int64>(ToIntegral(a, varInt64));
      return MakeIntegral(~i, IsWide(a.VarType()));
    }
  }
}

bool VarIsStr(const Variant& v) {
  return KindOf(v) == Kind::Str;
}

// Null is caught here because AsString raises on it. VarToDateTime has no such guard and does
// raise on Null.
String VarToStr(const Variant& v) {
  return v.IsNull() ? String() : v.AsString();
}

TDateTime VarToDateTime(const Variant& v) {
  return v.AsDateTime();
}

Variant VarFromDateTime(TDateTime aValue) {
  return Variant::FromDate(aValue);
}

Variant VarAsType(const Variant& v, TVarType aType) {
  // Comes first, so an unchanged type needs no conversion and Null to Null does not reach the Null
  // error below. Null to Empty is allowed too.
  if (v.VarType() == aType) return v;
  if (aType == varEmpty) return Variant();
  if (aType == varNull) return Null();
  if (v.IsNull()) CastError(varNull, aType);
  // The C++ type named in each integer case selects the constructor that sets the type code, so
  // the two must stay matched.
  switch (aType) {
    case varSmallint:
      return Variant(IntegralAs<SmallInt>(v, aType));
    case varInteger:
      return Variant(IntegralAs<Integer>(v, aType));
    case varShortInt:
      return Variant(IntegralAs<ShortInt>(v, aType));
    case varByte:
      return Variant(IntegralAs<Byte>(v, aType));
    case varWord:
      return Variant(IntegralAs<Word>(v, aType));
    case varLongWord:
      return Variant(IntegralAs<LongWord>(v, aType));
    case varInt64:
      return Variant(IntegralAs<Int64>(v, aType));
    case varUInt64:
      return Variant(IntegralAs<UInt64>(v, aType));
    case varSingle: {
      const double d = ToDouble(v, aType);
      // A finite value too large for Single, such as 1E39, is a range error; infinities and NaN
      // pass through as they are.
      if (std::isfinite(d) && std::fabs(d) > FLT_MAX) RangeError(v.VarType(), aType);
      return Variant(static_cast<float>(d));
    }
    case varDouble:
      return Variant(ToDouble(v, aType));
    case varCurrency:
      return Variant(ToCurrency(v));
    case varDate:
      return Variant::FromDate(ToDate(v));
    case varBoolean:
      return Variant(ToBoolean(v));
    case varOleStr:
    case varString:
    case varUString:
      return Variant::FromText(ToText(v, aType), aType);
    default:
      CastError(v.VarType(), aType);
  }
}

// Stricter than operator== about Empty: Empty against 0 is vrNotEqual here, though == finds them
// equal. NaN also ends in vrNotEqual.
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b) {
  if (a.IsEmpty()) return b.IsEmpty() ? vrEqual : vrNotEqual;
  if (a.IsNull()) return b.IsNull() ? vrEqual : vrNotEqual;
  if (b.IsEmpty() || b.IsNull()) return vrNotEqual;
  switch (Compare(a, b)) {
    case Order::Equal:
      return vrEqual;
    case Order::Less:
      return vrLessThan;
    case Order::Greater:
      return vrGreaterThan;
    default:
      return vrNotEqual;
  }
}

String VarTypeAsText(TVarType aType) {
  String prefix;
  // The flags become prefixes and are masked off the base code: varByRef, varArray and varInteger
  // together give "Ref to Array of Integer".
  if (aType & varByRef) prefix = u"Ref to ";
  if (aType & varArray) prefix += u"Array of ";
  const TVarType base = aType & varTypeMask;
  const Char* name = nullptr;
  switch (base) {
    case varEmpty:
      name = u"Empty";
      break;
    case varNull:
      name = u"Null";
      break;
    case varSmallint:
      name = u"Smallint";
      break;
    case varInteger:
      name = u"Integer";
      break;
    case varSingle:
      name = u"Single";
      break;
    case varDouble:
      name = u"Double";
      break;
    case varCurrency:
      name = u"Currency";
      break;
    case varDate:
      name = u"Date";
      break;
    case varOleStr:
      name = u"OleStr";
      break;
    case varDispatch:
      name = u"Dispatch";
      break;
    case varError:
      name = u"Error";
      break;
    case varBoolean:
      name = u"Boolean";
      break;
    case varVariant:
      name = u"Variant";
      break;
    case varUnknown:
      name = u"Unknown";
      break;
    case varShortInt:
      name = u"ShortInt";
      break;
    case varByte:
      name = u"Byte";
      break;
    case varWord:
      name = u"Word";
      break;
    case varLongWord:
      name = u"LongWord";
      break;
    case varInt64:
      name = u"Int64";
      break;
    case varUInt64:
      name = u"UInt64";
      break;
    case varStrArg:
      name = u"StrArg";
      break;
    case varString:
      name = u"String";
      break;
    case varAny:
      name = u"Any";
      break;
    case varUString:
      name = u"UnicodeString";
      break;
    default:
      break;
  }
  if (name) return prefix + name;
  // A code without a name is shown in hexadecimal with at least four digits, such as "$0020", so
  // the conversion errors can describe it too.
  return prefix + u"$" + IntToHex(static_cast<Integer>(base), 4);
}

}  // namespace quillary
