/*
 * Converts floating-point values to and from the 10-byte extended form by integer bit work, and
 * keeps the tables that map integer constants to names and back. The conversions hold no state.
 * The registry is one process-wide list guarded by one lock: registration fills it per type, and
 * the Find functions hand out the stored function pointers. IdentToInt and IntToIdent search a
 * table the caller passes in and take no lock.
 */
#include "platform/classes/filer.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/base/exceptions.h"
#include "platform/base/strings.h"

namespace quillary {

TFiler::TFiler(TStream* aStream, Integer aBufSize) : FStream(aStream), FBufSize(aBufSize) {}

// Widens the double's 52 fraction bits to a 64-bit mantissa with an explicit leading one and
// rebiases the exponent from 1023 to 16383. For 1.0 the mantissa is 2^63 and the top word 0x3FFF.
// Zero leaves both at 0, and the sign bit is still stored, so -0.0 survives.
void ExtendedToBytes(Extended aValue, Byte aBytes[10]) {
  UInt64 bits = std::bit_cast<UInt64>(static_cast<double>(aValue));
  const bool negative = (bits >> 63) != 0;
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const UInt64 fraction = bits & ((UInt64(1) << 52) - 1);
  UInt64 mantissa = 0;
  int extExponent = 0;
  if (exponent == 0x7FF) {
    extExponent = 0x7FFF;
    mantissa = (UInt64(1) << 63) | (fraction << 11);
  } else if (exponent != 0) {
    extExponent = exponent - 1023 + 16383;
    mantissa = (UInt64(1) << 63) | (fraction << 11);
  } else if (fraction != 0) {
    // A subnormal double is a normal extended value.
    const int shift = std::countl_zero(fraction);
    mantissa = fraction << shift;
    // The value is fraction * 2^-1074, and shifting left by shift must be paid back in the
    // exponent. The smallest subnormal has fraction 1 and shift 63, giving 15309.
    extExponent = 16383 + 63 - 1074 - shift;
  }
  std::memcpy(aBytes, &mantissa, 8);  // little-endian host
  const Word top = static_cast<Word>(extExponent | (negative ? 0x8000 : 0));
  std::memcpy(aBytes + 8, &top, 2);
}

Extended BytesToExtended(const Byte aBytes[10]) {
  UInt64 mantissa;
  Word top;
  std::memcpy(&mantissa, aBytes, 8);
  std::memcpy(&top, aBytes + 8, 2);
  const bool negative = (top & 0x8000) != 0;
  const int exponent = top & 0x7FFF;
  double value;
  if (exponent == 0x7FFF) {
    // The shift discards the explicit leading bit, so only the fraction below it separates
    // infinity from NaN.
    value = (mantissa << 1) == 0 ? HUGE_VAL : std::nan("");
  } else if (mantissa == 0) {
    value = 0.0;
  } else {
    // An unnormal or denormal mantissa is taken at face value: the value is mantissa * 2^scale.
    int scale = (exponent == 0 ? 1 : exponent) - 16383 - 63;
    // Rounded once, to nearest even, to the bits a double keeps at this magnitude (fewer below the
    // normal range), so that the conversion below is exact.
    const int top = 63 - std::countl_zero(mantissa);
    const int magnitude = scale + top;
    // Below 2^-1022 each halving costs one bit: at magnitude -1074 a single bit is kept, at -1075
    // none.
    const int keep = magnitude >= -1022 ? 53 : 53 - (-1022 - magnitude);
    const int drop = top + 1 - keep;
    // The value is under half the smallest subnormal, so it rounds to zero.
    if (drop > 64) {
      mantissa = 0;
    } else if (drop > 0) {
      // A drop of 64 is handled apart because shifting a 64-bit value by 64 is undefined.
      const UInt64 rest = drop == 64 ? mantissa : mantissa & ((UInt64(1) << drop) - 1);
      const UInt64 half = UInt64(1) << (drop - 1);
      mantissa = drop == 64 ? 0 : mantissa >> drop;
      // A carry may raise the mantissa to 2^53, which a double still holds exactly.
      if (rest > half || (rest == half && (mantissa & 1))) ++mantissa;
      scale += drop;
    }
    value = std::ldexp(static_cast<double>(mantissa), scale);
  }
  return negative ? -value : value;
}

namespace {

struct IntConstEntry {
  const TTypeInfo* Type;
  TIdentToInt IdentToInt;
  TIntToIdent IntToIdent;
};

// Never destroyed: unit shut-down unregisters after static destructors may have run.
std::mutex& IntConstLock() {
  static auto* m = new std::mutex;
  return *m;
}
std::vector<IntConstEntry>& IntConsts() {
  static auto* list = new std::vector<IntConstEntry>;
  return *list;
}

// The caller must hold IntConstLock and finish with the entry before releasing it, since a
// registration can move the vector's elements.
const IntConstEntry* FindIntConsts(const TTypeInfo* aType) {
  for (auto& e : IntConsts())
    if (e.Type == aType) return &e;
  return nullptr;
}

}  // namespace

void RegisterIntegerConsts(const TTypeInfo* aIntegerType, TIdentToInt aIdentToInt, TIntToIdent aIntToIdent) {
  std::lock_guard lock(IntConstLock());
  auto& list = IntConsts();
  for (auto& e : list)
    if (e.Type == aIntegerType) {
      // A type has at most one entry; registering it again replaces both functions.
      e = IntConstEntry{aIntegerType, aIdentToInt, aIntToIdent};
      return;
    }
  list.push_back(IntConstEntry{aIntegerType, aIdentToInt, aIntToIdent});
}

void UnRegisterIntegerConsts(const TTypeInfo* aIntegerType) {
  std::lock_guard lock(IntConstLock());
  auto& list = IntConsts();
  std::erase_if(list, [&](const IntConstEntry& e) { return e.Type == aIntegerType; });
}

TIdentToInt FindIdentToInt(const TTypeInfo* aIntegerType) {
  std::lock_guard lock(IntConstLock());
  const IntConstEntry* e = FindIntConsts(aIntegerType);
  return e ? e->IdentToInt : nullptr;
}

TIntToIdent FindIntToIdent(const TTypeInfo* aIntegerType) {
  std::lock_guard lock(IntConstLock());
  const IntConstEntry* e = FindIntConsts(aIntegerType);
  return e ? e->IntToIdent : nullptr;
}

bool IdentToInt(std::u16string_view aIdent, Integer& aInt, const TIdentMapEntry* aMap, size_t aCount) {
  // The first matching row wins; without a match aInt is left untouched.
  for (size_t i = 0; i < aCount; ++i)
    if (SameText(aMap[i].Name, aIdent)) {
      aInt = aMap[i].Value;
      return true;
    }
  return false;
}

bool IntToIdent(Integer aInt, String& aIdent, const TIdentMapEntry* aMap, size_t aCount) {
  // When several names share a value, the earliest row supplies the name, so table order decides
  // what is written.
  for (size_t i = 0; i < aCount; ++i)
    if (aMap[i].Value == aInt) {
      aIdent = aMap[i].Name;
      return true;
    }
  return false;
}

}  // namespace quillary
