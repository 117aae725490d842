/*
 * Stores pairs of string and integer in chained buckets, picked by HashOf modulo the bucket count.
 * Remove, Modify and ValueOf each scan one chain from the front, so they agree on which of several
 * equal keys is meant.
 */
#include "platform/classes/stringhash.h"

#include <algorithm>

namespace quillary {

TStringHash::TStringHash(Cardinal aSize) : FBuckets(std::max<Cardinal>(aSize, 1)) {}

Cardinal TStringHash::HashOf(const String& Key) const {
  Cardinal result = 0;
  // Rotates left by two bits, then mixes in the character: "ab" gives 97, then 388 ^ 98 = 486,
  // bucket 230 of 256.
  for (Char c : Key) result = ((result << 2) | (result >> 30)) ^ c;
  return result;
}

void TStringHash::Add(const String& Key, Integer Value) {
  BucketOf(Key).push_front(THashItem{Key, Value});
}

void TStringHash::Clear() {
  for (TBucket& bucket : FBuckets) bucket.clear();
}

void TStringHash::Remove(const String& Key) {
  TBucket& bucket = BucketOf(Key);
  auto before = bucket.before_begin();
  // A forward_list erases only after a node, so before trails it by one.
  for (auto it = bucket.begin(); it != bucket.end(); before = it++) {
    if (it->Key == Key) {
      bucket.erase_after(before);
      return;
    }
  }
}

bool TStringHash::Modify(const String& Key, Integer Value) {
  for (THashItem& item : BucketOf(Key)) {
    if (item.Key == Key) {
      item.Value = Value;
      return true;
    }
  }
  return false;
}

Integer TStringHash::ValueOf(const String& Key) const {
  for (const THashItem& item : BucketOf(Key))
    if (item.Key == Key) return item.Value;
  return -1;
}

}  // namespace quillary
