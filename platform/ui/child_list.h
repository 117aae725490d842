// The ordered child lists of controls, menu items and tool items: bounds-checked access and
// lookup, shared by the three trees.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/base/exceptions.h"

namespace quillary::detail {

// Raises EListError for an index out of range.
template <class T>
T* ChildAt(const std::vector<T*>& aList, Integer aIndex) {
  if (aIndex < 0 || aIndex >= static_cast<Integer>(aList.size()))
    throw EListError(u"List index out of bounds (%d)", {aIndex});
  return aList[aIndex];
}

template <class T>
Integer IndexOfChild(const std::vector<T*>& aList, const T* aChild) {
  auto it = std::find(aList.begin(), aList.end(), aChild);
  return it == aList.end() ? -1 : static_cast<Integer>(it - aList.begin());
}

// Whether aItem is aNode or one of its parents, which it could not be put under.
template <class T>
bool IsSelfOrParent(const T* aNode, const T* aItem) {
  for (const T* p = aNode; p; p = p->Parent())
    if (p == aItem) return true;
  return false;
}

}  // namespace quillary::detail
