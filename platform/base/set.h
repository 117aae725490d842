// Set<Enum, Bits>: one bit per member (member n in bit n) in exactly Bits/8 bytes, as stored.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace quillary {

// Ordinals outside 0..Bits-1 are tolerated: Contains answers false, and Include and Exclude leave
// the set as it was, so none of them indexes past FBytes.
template <class Enum, unsigned Bits>
class Set {
  static_assert(Bits % 8 == 0 && Bits >= 8 && Bits <= 256, "a set is stored in 1 to 32 whole bytes");

 public:
  static constexpr unsigned BitCount = Bits;
  using Element = Enum;

  constexpr Set() = default;
  constexpr Set(std::initializer_list<Enum> members) {
    for (Enum m : members) Include(m);
  }

  constexpr bool Contains(Enum m) const {
    unsigned n = Ord(m);
    // The range test comes first and guards the array access, since & binds tighter than &&.
    // Member 10 is read from bit 2 of byte 1.
    return n < Bits && (FBytes[n / 8] >> (n % 8)) & 1u;
  }
  constexpr Set& Include(Enum m) {
    unsigned n = Ord(m);
    if (n < Bits) FBytes[n / 8] = static_cast<std::uint8_t>(FBytes[n / 8] | (1u << (n % 8)));
    return *this;
  }
  constexpr Set& Exclude(Enum m) {
    unsigned n = Ord(m);
    // The complement is taken on a promoted unsigned int; the cast drops its upper ones, and the
    // other seven bits of the byte stay as they were.
    if (n < Bits) FBytes[n / 8] = static_cast<std::uint8_t>(FBytes[n / 8] & ~(1u << (n % 8)));
    return *this;
  }
  constexpr bool Empty() const {
    for (auto b : FBytes)
      if (b) return false;
    return true;
  }
  constexpr void Clear() { FBytes = {}; }

  // The stored bytes, member n in bit n % 8 of byte n / 8.
  constexpr const std::array<std::uint8_t, Bits / 8>& Bytes() const { return FBytes; }
  constexpr std::array<std::uint8_t, Bits / 8>& Bytes() { return FBytes; }
  // The low 64 bits as one integer (for sets of up to 64 members).
  constexpr std::uint64_t ToBits() const {
    std::uint64_t v = 0;
    // Each byte is widened before the shift, because shifting a promoted int by 32 or more is
    // undefined. Members from 64 up are left out.
    for (unsigned i = 0; i < Bits / 8 && i < 8; ++i) v |= std::uint64_t(FBytes[i]) << (8 * i);
    return v;
  }
  // Inverse of ToBits for sets of up to 64 bits. A narrower set drops the bits of v above its
  // size; a wider one keeps bytes 8 and up at zero.
  static constexpr Set FromBits(std::uint64_t v) {
    Set s;
    for (unsigned i = 0; i < Bits / 8 && i < 8; ++i) s.FBytes[i] = static_cast<std::uint8_t>(v >> (8 * i));
    return s;
  }

  // Union; the left operand is taken by value and serves as the result, so neither argument
  // changes.
  friend constexpr Set operator+(Set a, const Set& b) {
    for (unsigned i = 0; i < Bits / 8; ++i) a.FBytes[i] |= b.FBytes[i];
    return a;
  }
  friend constexpr Set operator-(Set a, const Set& b) {
    for (unsigned i = 0; i < Bits / 8; ++i) a.FBytes[i] &= static_cast<std::uint8_t>(~b.FBytes[i]);
    return a;
  }
  friend constexpr Set operator*(Set a, const Set& b) {
    for (unsigned i = 0; i < Bits / 8; ++i) a.FBytes[i] &= b.FBytes[i];
    return a;
  }
  constexpr Set& operator+=(const Set& b) { return *this = *this + b; }
  constexpr Set& operator-=(const Set& b) { return *this = *this - b; }
  constexpr Set& operator*=(const Set& b) { return *this = *this * b; }
  // a <= b: every member of a is in b.
  constexpr bool operator<=(const Set& b) const { return (*this - b).Empty(); }
  // Compares the raw bytes, so a bit brought in through FromBits or Bytes counts even if Enum has
  // no such member.
  friend constexpr bool operator==(const Set&, const Set&) = default;

 private:
  // A negative ordinal becomes a huge unsigned number, which the n < Bits tests then reject.
  static constexpr unsigned Ord(Enum m) {
    if constexpr (std::is_enum_v<Enum>)
      return static_cast<unsigned>(static_cast<std::underlying_type_t<Enum>>(m));
    else
      return static_cast<unsigned>(m);
  }
  std::array<std::uint8_t, Bits / 8> FBytes{};
};

}  // namespace quillary
