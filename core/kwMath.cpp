/*
 * Rounds doubles to 32-bit integers on top of one range-checked truncation, and shifts 64-bit
 * values right with their sign.
 */
#include "core/kwMath.h"

#include <cmath>

#include "platform/base/exceptions.h"

namespace quillary {

namespace {

Integer Truncate(Double aValue) {
  Double t = std::trunc(aValue);
  // Written as a negated range test so that NaN, which fails both comparisons, raises too instead
  // of reaching the cast.
  if (!(t >= -2147483648.0 && t <= 2147483647.0))
    throw EInvalidOp(String(u"Invalid floating point operation"));
  return static_cast<Integer>(t);
}

}  // namespace

Integer TkwMath::Floor(Double aValue) {
  Integer t = Truncate(aValue);
  // For -2.5 the truncation is -2 and a fraction was cut, so the result is -3.
  if (aValue != static_cast<Double>(t) && t < 0) --t;
  return t;
}

Integer TkwMath::Ceiling(Double aValue) {
  Integer t = Truncate(aValue);
  if (aValue != static_cast<Double>(t) && t > 0) ++t;
  return t;
}

Integer TkwMath::Asr(Int64 aValue, Integer aShiftBits) {
  Integer shift = aShiftBits & 63;  // the processor's own masking of the count
  Int64 shifted = aValue >> shift;  // arithmetic for negative values
  return static_cast<Integer>(static_cast<UInt64>(shifted) & 0xFFFFFFFFu);
}

}  // namespace quillary
