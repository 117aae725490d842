// A hash table from strings to integers with a fixed number of buckets. Keys compare exactly.
#pragma once

#include <forward_list>
#include <vector>

#include "platform/base/object.h"
#include "platform/base/types.h"

namespace quillary {

class TStringHash : public TObject {
  QUILLARY_CLASS(TStringHash, TObject)
 public:
  // aSize buckets; fewer than one is taken as one.
  explicit TStringHash(Cardinal aSize = 256);
  TStringHash(const TStringHash&) = delete;
  TStringHash& operator=(const TStringHash&) = delete;
  ~TStringHash() override = default;

  // Puts the pair in front of its bucket's chain, so among equal keys the one added last is found.
  void Add(const String& Key, Integer Value);
  void Clear();
  // Removes the pair that ValueOf would find.
  void Remove(const String& Key);
  // Changes the value that ValueOf would find; answers whether the key was present.
  bool Modify(const String& Key, Integer Value);
  // The value of the first pair in the key's chain with exactly that key; -1 when absent.
  Integer ValueOf(const String& Key) const;

  Cardinal BucketCount() const { return static_cast<Cardinal>(FBuckets.size()); }

 protected:
  virtual Cardinal HashOf(const String& Key) const;

 private:
  struct THashItem {
    String Key;
    Integer Value;
  };
  using TBucket = std::forward_list<THashItem>;
  TBucket& BucketOf(const String& Key) { return FBuckets[HashOf(Key) % FBuckets.size()]; }
  const TBucket& BucketOf(const String& Key) const { return FBuckets[HashOf(Key) % FBuckets.size()]; }
  std::vector<TBucket> FBuckets;
};

}  // namespace quillary
