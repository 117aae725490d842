/*
 * Creates a component list that does not own its entries, and deletes the list itself on
 * destruction.
 */
#include "core/kwCollectionComponents.h"

namespace quillary {

TkwComponentCollectionBase::TkwComponentCollectionBase() : FInnerList(new TComponentList(false)) {}

TkwComponentCollectionBase::~TkwComponentCollectionBase() {
  delete FInnerList;
}

void TkwComponentCollectionBase::Clear() {
  FInnerList->Clear();
}

}  // namespace quillary
