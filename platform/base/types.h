// Basic scalar types of the platform, named as the rest of the system refers to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillary {

using String = std::u16string;   // UTF-16 text
using Char = char16_t;           // one UTF-16 code unit
using AnsiString = std::string;  // 8-bit text at the edges (UTF-8 unless a code page is named)
using RawByteString = std::string;

using Byte = std::uint8_t;
using ShortInt = std::int8_t;
using SmallInt = std::int16_t;
using Word = std::uint16_t;
using Integer = std::int32_t;
using Cardinal = std::uint32_t;
using LongInt = std::int32_t;
using LongWord = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using NativeInt = std::intptr_t;
using NativeUInt = std::uintptr_t;
using Single = float;
using Double = double;
using Extended = double;   // 8-byte storage everywhere; the 10-byte form exists only in component streams
using TDateTime = double;  // days since 30 December 1899, time as the fraction
using Pointer = void*;
using TBytes = std::vector<Byte>;

// Amount times 10000 in a 64-bit integer. Arithmetic and texts live with the text engine.
struct Currency {
  Int64 Value = 0;
  static constexpr Int64 Scale = 10000;
  static constexpr Currency FromRaw(Int64 raw) { return Currency{raw}; }
  friend constexpr bool operator==(Currency a, Currency b) { return a.Value == b.Value; }
  friend constexpr auto operator<=>(Currency a, Currency b) { return a.Value <=> b.Value; }
};

struct TPoint {
  Integer X = 0;
  Integer Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSmallPoint {
  SmallInt x = 0;
  SmallInt y = 0;
  friend bool operator==(const TSmallPoint&, const TSmallPoint&) = default;
};

struct TRect {
  Integer Left = 0;
  Integer Top = 0;
  Integer Right = 0;
  Integer Bottom = 0;
  Integer Width() const { return Right - Left; }
  Integer Height() const { return Bottom - Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

// R grown by d pixels on every side; a negative d shrinks it.
inline TRect Inflated(const TRect& R, Integer d) {
  return {R.Left - d, R.Top - d, R.Right + d, R.Bottom + d};
}

struct TSize {
  Integer cx = 0;
  Integer cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

}  // namespace quillary
