#include "core/kwTypes.h"

#include <bit>

namespace quillary {

// The record's alternatives share their first bytes; reading x from the low half of a
// pointer-sized value relies on little-endian order.
static_assert(std::endian::native == std::endian::little);

namespace {

// The record as the conversions fill it: the fill byte, then the small point in the first four
// bytes, and zero in whatever of a pointer-sized result lies beyond them.
TkwInt64Rec FromSmallPoint(TSmallPoint aSmallPoint) {
  TkwInt64Rec rec;
  rec.Fill(48);
  rec.SetAsSmallPoint(aSmallPoint);
  for (std::size_t i = sizeof(TSmallPoint); i < sizeof(NativeInt); ++i) rec.Bytes[i] = 0;
  return rec;
}

}  // namespace

NativeInt TkwTypeConverter::SmallPointToNativeInt(TSmallPoint aSmallPoint) {
  return FromSmallPoint(aSmallPoint).AsNativeInt();
}

Pointer TkwTypeConverter::SmallPointToPointer(TSmallPoint aSmallPoint) {
  return FromSmallPoint(aSmallPoint).AsPointer();
}

TSmallPoint TkwTypeConverter::NativeIntToSmallPoint(NativeInt aNativeInt) {
  TkwInt64Rec rec;
  rec.Fill(48);
  rec.SetAsNativeInt(aNativeInt);
  return rec.AsSmallPoint();
}

TSmallPoint TkwTypeConverter::PointerToSmallPoint(Pointer aPointer) {
  TkwInt64Rec rec;
  rec.Fill(48);
  rec.SetAsPointer(aPointer);
  return rec.AsSmallPoint();
}

}  // namespace quillary
