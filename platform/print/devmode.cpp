/*
 * Reads and writes the fields of a device mode as little-endian bytes at fixed offsets. Each
 * access passes through HasField, which relies on the block's own size field, so that field has to
 * be set before others can be written.
 */
#include "platform/print/devmode.h"

#include <algorithm>

namespace quillary {

TDevMode::TDevMode(std::size_t aSize) : FBytes(aSize, 0) {}

TDevMode TDevMode::Make(const String& aDeviceName, Word aDriverExtra) {
  TDevMode d(FixedSize + aDriverExtra);
  // The size must come first: until it is set, dmSize is 0 and the setters below would refuse to
  // write.
  d.SetWord(oSize, FixedSize);
  d.SetWord(oDriverExtra, aDriverExtra);
  d.SetWord(oSpecVersion, DM_SPECVERSION);
  d.SetName(oDeviceName, aDeviceName);
  return d;
}

Word TDevMode::dmSize() const {
  // Reads the bytes directly, because GetWord asks HasField, which calls back here.
  return InBlock(oSize, 2) ? static_cast<Word>(FBytes[oSize] | FBytes[oSize + 1] << 8) : 0;
}

Word TDevMode::dmDriverExtra() const {
  return InBlock(oDriverExtra, 2) ? static_cast<Word>(FBytes[oDriverExtra] | FBytes[oDriverExtra + 1] << 8)
                                  : 0;
}

bool TDevMode::HasField(std::size_t aOffset, std::size_t aWidth) const {
  // With dmSize 80, the paper size at 78 is still a field (78 + 2 = 80), but the paper length at
  // 80 is not.
  return InBlock(aOffset, aWidth) && aOffset + aWidth <= dmSize();
}

bool TDevMode::IsComplete() const {
  return dmSize() >= FixedSize && std::size_t(dmSize()) + dmDriverExtra() <= FBytes.size();
}

Word TDevMode::GetWord(std::size_t aOffset) const {
  if (!HasField(aOffset, 2)) return 0;
  return static_cast<Word>(FBytes[aOffset] | FBytes[aOffset + 1] << 8);
}

Cardinal TDevMode::GetCardinal(std::size_t aOffset) const {
  if (!HasField(aOffset, 4)) return 0;
  Cardinal v = 0;
  // Starts at the highest byte, since the lowest is stored first.
  for (int i = 3; i >= 0; --i) v = v << 8 | FBytes[aOffset + i];
  return v;
}

bool TDevMode::SetWord(std::size_t aOffset, Word aValue) {
  // The size fields are written before they say anything, so they only need the block.
  const bool sizeField = aOffset == oSize || aOffset == oDriverExtra;
  if (sizeField ? !InBlock(aOffset, 2) : !HasField(aOffset, 2)) return false;
  FBytes[aOffset] = static_cast<Byte>(aValue);
  FBytes[aOffset + 1] = static_cast<Byte>(aValue >> 8);
  return true;
}

bool TDevMode::SetCardinal(std::size_t aOffset, Cardinal aValue) {
  if (!HasField(aOffset, 4)) return false;
  for (int i = 0; i < 4; ++i) FBytes[aOffset + i] = static_cast<Byte>(aValue >> (8 * i));
  return true;
}

String TDevMode::GetName(std::size_t aOffset) const {
  String s;
  for (std::size_t i = 0; i < NameLength; ++i) {
    const std::size_t at = aOffset + 2 * i;
    if (!HasField(at, 2)) break;
    const Char c = static_cast<Char>(FBytes[at] | FBytes[at + 1] << 8);
    if (c == 0) break;
    s += c;
  }
  return s;
}

bool TDevMode::SetName(std::size_t aOffset, const String& aValue) {
  // All or nothing: the whole 64-byte field must fit.
  if (!HasField(aOffset, 2 * NameLength)) return false;
  // Leaves the last unit free for the null; a longer name is cut.
  const std::size_t n = std::min(aValue.size(), NameLength - 1);
  for (std::size_t i = 0; i < NameLength; ++i) {
    const Char c = i < n ? aValue[i] : Char(0);
    FBytes[aOffset + 2 * i] = static_cast<Byte>(c);
    FBytes[aOffset + 2 * i + 1] = static_cast<Byte>(c >> 8);
  }
  return true;
}

}  // namespace quillary
