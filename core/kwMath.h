// Small integer arithmetic.
#pragma once

#include "platform/base/types.h"

namespace quillary {

class TkwMath {
 public:
  TkwMath() = delete;
  static Integer Min(Integer aFirstValue, Integer aSecondValue) {
    return aFirstValue < aSecondValue ? aFirstValue : aSecondValue;
  }
  static Integer Max(Integer aFirstValue, Integer aSecondValue) {
    return aFirstValue > aSecondValue ? aFirstValue : aSecondValue;
  }
  // The truncation, one lower when a fraction was cut from a negative truncation: the sign is
  // that of the truncated value, so Floor(-0.5) is 0 (report code relies on it).
  static Integer Floor(Double aValue);
  // The truncation, one higher when a fraction was cut from a positive truncation; Ceiling(0.5) is 0.
  static Integer Ceiling(Double aValue);
  // aValue shifted right by aShiftBits (0 to 63) filling with its sign; the low 32 bits.
  static Integer Asr(Int64 aValue, Integer aShiftBits);
};

}  // namespace quillary
